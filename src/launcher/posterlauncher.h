#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/messages.h"

namespace korva {

class Dialogs;
class ProcessList;
class WindowList;

// The launcher's window takes this to run one retitling pass.
constexpr UINT UM_RETITLE = 2024;

struct LauncherTimings {
    // Until the editor's window first shows: a check this often, for at most waitBound.
    std::chrono::milliseconds waitStep{50};
    std::chrono::milliseconds waitBound{20000};
    // Then a pass this long after the end of the one before.
    std::chrono::milliseconds pollInterval{500};
};

// Starts a program file without a shell, search path or arguments, and leaves it
// running on its own; underXcb gives it Qt's X11 platform, so that its window can be
// found. The process id, or nothing when it could not be started.
using ProgramStarter = std::function<std::optional<qint64>(const QString& program, bool underXcb)>;
std::optional<qint64> StartDetached(const QString& program, bool underXcb);

// Starts the poster editor qorn.bin from a folder and keeps retitling its window
// from the UI thread's timer, until no editor window is left. Without windows (no
// X display) nothing can be seen or retitled: it waits for the editor to end.
class PosterLauncher : public QObject, public MessageTarget {
    Q_OBJECT
public:
    PosterLauncher(QString folder, const ProcessList& processes, WindowList* windows, ProgramStarter starter,
                   Dialogs& dialogs, LauncherTimings timings = {});

    // Starts the editor and the polls. False, after a message, when there is no
    // editor file to start or it would not start.
    bool Start();

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Retitling passes made so far.
    int Passes() const { return passes_; }
    bool HasEnded() const { return phase_ == Phase::Ended; }

signals:
    // The editor's window is gone, or without windows the editor has ended.
    void ended();

private:
    enum class Phase { Idle, Waiting, Polling, Watching, Ended };

    bool Pass();
    void Tick();
    void End();

    QString folder_;
    const ProcessList& processes_;
    WindowList* windows_;
    ProgramStarter starter_;
    Dialogs& dialogs_;
    LauncherTimings timings_;
    Phase phase_ = Phase::Idle;
    qint64 pid_ = 0;
    int passes_ = 0;
    QTimer timer_;
    QElapsedTimer waited_;
};

} // namespace korva
