#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include "link/linkchoosers.h"
#include "link/linkprogress.h"
#include "link/linktimings.h"
#include "shell/progressinfo.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"

// Readable failures: texts as text, not as their code units.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.left(120).toStdString() << "\" (" << bytes.size() << " bytes)";
}

namespace korva::test {

// The transfers wait on a worker while this thread handles events: they need an
// application object like the program's.
inline void EnsureCoreApp()
{
    static int argc = 1;
    static char name[] = "link_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
}

// The protocol's sequence with its waits cut down; the answer waits stay generous
// so a loaded machine does not turn a quick answer into a silent one.
inline LinkTimings FastTimings()
{
    LinkTimings t;
    t.EraseStep = {};
    t.UdpBlockPause = {};
    t.UdpDataReceiveTimeout = LinkTimings::ms(500);
    t.UdpReceiveTimeout = LinkTimings::ms(500);
    t.UdpAnswerBound = LinkTimings::ms(500);
    t.SerialViewCheckWait = LinkTimings::ms(15);
    t.SerialDialogCheckWait = LinkTimings::ms(15);
    t.SerialAddressQueryWait = LinkTimings::ms(300); // one read only: the answer must be in by then
    t.SerialBlockPause = {};
    t.SerialOpenPause = {};
    t.UDiskSearchStep = {};
    return t;
}

// A progress window that keeps what it was sent.
class RecordingProgressWindow : public ProgressWindow {
public:
    struct Event {
        enum Kind { Shown, Progress, Closed } kind;
        PROGRESSINFO info;
    };
    std::vector<Event> events;
    bool shown = false;

    LRESULT windowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == UM_PROGRESS)
            events.push_back({Event::Progress, *fromLParam<PROGRESSINFO>(lParam)});
        if (message == UM_PROGRESSCLOSE) {
            shown = false;
            events.push_back({Event::Closed, {}});
        }
        return 0;
    }
    void ShowWindow() override
    {
        shown = true;
        events.push_back({Event::Shown, {}});
    }
    bool IsWindowShown() const override { return shown; }

    int Count(Event::Kind kind) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
    const Event* LastProgress() const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == Event::Progress)
                return &*it;
        return nullptr;
    }
};

// Scripted message boxes that also note whether the progress window was up.
class LinkDialogs : public ScriptedDialogs {
public:
    explicit LinkDialogs(const ProgressWindow* progress = nullptr) : progress_(progress) {}
    std::vector<bool> progressShownAtMessage;
    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        progressShownAtMessage.push_back(progress_ && progress_->IsWindowShown());
        return ScriptedDialogs::MessageBox(text, caption, buttons, icon);
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const Shown& s : shown)
            t.append(s.text);
        return t;
    }

private:
    const ProgressWindow* progress_;
};

class ScriptedChoosers : public LinkChoosers {
public:
    std::deque<std::optional<QString>> portAnswers;  // Cancel when empty
    std::deque<std::optional<QString>> driveAnswers; // Cancel when empty
    std::vector<QStringList> portCalls;
    std::vector<QStringList> driveCalls;

    std::optional<QString> ChoosePort(const QStringList& ports) override
    {
        portCalls.push_back(ports);
        return Next(portAnswers);
    }
    std::optional<QString> ChooseDrive(const QStringList& drives) override
    {
        driveCalls.push_back(drives);
        return Next(driveAnswers);
    }

private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// n bytes of a pattern that differs from block to block and has no long zero runs.
inline QByteArray TestBytes(qsizetype n, unsigned seed = 7)
{
    QByteArray data(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char((x >> 16) | 1);
    }
    return data;
}

inline bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace korva::test
