#pragma once

// A clock kind's pane driven as a user drives it, beside a stand-in for the view that
// keeps every message the pane sends, in a program folder with border pictures.

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/textcodec.h"
#include "shell/records.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace korva::panetest {

// Every message the view gets; the pane message with its working copy, the border
// notice with its notice, as they were sent.
template <typename Kind>
struct RecordingView : MessageTarget {
    UINT paneMessage = 0;
    struct Sent {
        UINT message = 0;
        WPARAM code = 0;
        Kind copy;
        FRAMENOTICE notice;
    };
    std::vector<Sent> sent;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Sent& s = sent.emplace_back();
        s.message = message;
        s.code = wParam;
        if (message == paneMessage)
            s.copy = *fromLParam<Kind>(lParam);
        else if (message == UM_FRAMENOTICE)
            s.notice = *fromLParam<FRAMENOTICE>(lParam);
        return 0;
    }
    // The codes of the pane messages, in order.
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const Sent& s : sent)
            if (s.message == paneMessage)
                codes.push_back(s.code);
        return codes;
    }
    const Sent& Last() const { return sent.back(); }
};

// Border pictures in a program folder: three of one colour, two of many, one custom.
inline void AddFramePictures(const QString& programFolder)
{
    const QDir root(programFolder);
    const std::pair<const char*, int> classes[] = {{"one_color", 3}, {"muliti_color", 2}, {"custom_color", 1}};
    for (const auto& [colourClass, count] : classes) {
        const QString folder = QStringLiteral("config/frame/") + QLatin1String(colourClass);
        root.mkpath(folder);
        for (int i = 1; i <= count; ++i) {
            QImage picture(8, 2 + i, QImage::Format_RGB32);
            picture.fill(qRgb(255, 0, 0));
            picture.save(root.filePath(folder + QStringLiteral("/%1.bmp").arg(i)), "BMP");
        }
    }
}

// A pane of a kind in its own program folder, the folder also its documents folder,
// its questions answered by a script.
template <typename Pane, typename Kind>
struct Rig {
    explicit Rig(UINT paneMessage)
        : message(paneMessage), pane((UiTexts().SetBuiltinTexts(), AddFramePictures(dir.path()), dir.path()))
    {
        view.paneMessage = message;
        pane.SetDialogs(&dialogs);
        pane.SetDocumentsFolder(dir.path());
    }
    template <typename T>
    T* Ctl(int id)
    {
        T* w = pane.template ControlAs<T>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Loads an area and forgets what the load sent: the codes it sent are returned,
    // the count of every message kept in loadSent.
    std::vector<WPARAM> Load(Kind& area)
    {
        area.ViewWindow = &view;
        view.sent.clear();
        pane.windowProc(message, 0, toLParam(static_cast<CControlWindow*>(&area)));
        const std::vector<WPARAM> codes = view.Codes();
        loadSent = view.sent.size();
        view.sent.clear();
        return codes;
    }
    // Typing into an edit: each change, or the whole text and then leaving the edit.
    void Type(int id, const QString& text) { emit SetText(id, text)->textEdited(text); }
    void Leave(int id, const QString& text) { emit SetText(id, text)->editingFinished(); }
    void Choose(int id, const QString& text)
    {
        auto* list = Ctl<QComboBox>(id);
        const int at = list->findText(text, Qt::MatchExactly);
        ASSERT_GE(at, 0) << id << " " << text.toStdString();
        Activate(*list, at);
    }
    void Click(int id) { Ctl<QAbstractButton>(id)->click(); }
    // The open button `id` with a text file chosen: the text in code page 936, a NUL,
    // then more that the text leaves out.
    void OpenTextFile(int id, const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("fixed.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToGbk(text) + QByteArray("\0tail", 5));
        file.close();
        dialogs.fileAnswers.push_back(path);
        Click(id);
    }
    // The fixed text (1051) shows a text and sent it with its code.
    void ExpectFixedText(WPARAM code, const QString& text)
    {
        EXPECT_EQ(LastCode(), code);
        EXPECT_EQ(Sent().Text, text);
        EXPECT_EQ(Ctl<QLineEdit>(1051)->text(), text);
    }
    WPARAM LastCode() const { return view.sent.empty() ? 0 : view.sent.back().code; }
    const Kind& Sent() const { return view.sent.back().copy; }

    UINT message;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Pane pane;
    RecordingView<Kind> view;
    std::size_t loadSent = 0;

private:
    // A user's choice: the item becomes current, then the list reports it.
    static void Activate(QComboBox& list, int at)
    {
        list.setCurrentIndex(at);
        emit list.activated(at);
    }
    QLineEdit* SetText(int id, const QString& text)
    {
        QLineEdit* edit = Ctl<QLineEdit>(id);
        edit->setText(text);
        return edit;
    }
};

inline QString T(int slot)
{
    return UiTexts().Text(slot);
}

// An area of a kind at (24, 8) of program "LED,1", 64 x 64 unless told.
template <typename Kind>
Kind AnArea(const char* key, const char* name, int width = 64, int height = 64)
{
    Kind area;
    area.Key = QString::fromLatin1(key);
    area.Name = QString::fromUtf8(name);
    area.ProgramKey = QStringLiteral("LED,1");
    area.ProgramPos = QPoint(24, 8);
    area.Width = width;
    area.Height = height;
    return area;
}

// The lists every clock pane starts with: the face (1039) "宋体", the size (1040) 5 to
// 123 with 16 chosen, and each digit size list 6 to 122 in steps of 2, 16 chosen.
template <typename R>
void ExpectStartLists(R& rig, std::initializer_list<int> digitSizeIds)
{
    EXPECT_EQ(rig.template Ctl<QComboBox>(1039)->currentText(), QStringLiteral("宋体"));
    const auto expectNumbers = [&](int id, const char* first, const char* second, const char* last) {
        const QComboBox* list = rig.template Ctl<QComboBox>(id);
        EXPECT_EQ(list->currentText(), QStringLiteral("16")) << id;
        EXPECT_EQ(list->itemText(0), QLatin1String(first)) << id;
        EXPECT_EQ(list->itemText(1), QLatin1String(second)) << id;
        EXPECT_EQ(list->itemText(list->count() - 1), QLatin1String(last)) << id;
    };
    expectNumbers(1040, "5", "6", "123");
    for (int id : digitSizeIds)
        expectNumbers(id, "6", "8", "122");
}

// The border block of a loaded area whose border is on: each control sends its code
// (first is the switch's; one-colour, multi-colour, colour, speed, custom and effect
// follow) with the value it set.
template <typename R>
void ExpectBorderBlockCodes(R& rig, int first, const QString& colour, int speed)
{
    rig.Click(1321);
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 2));
    rig.Click(1320);
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 1));
    rig.Choose(1158, colour);
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 3));
    rig.Choose(1160, QString::number(speed));
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 4));
    EXPECT_EQ(rig.Sent().BorderSpeed, speed);
    rig.Click(1322);
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 5));
    rig.Choose(1161, QStringLiteral("闪烁"));
    EXPECT_EQ(rig.LastCode(), WPARAM(first + 6));
    EXPECT_EQ(rig.Sent().BorderEffect, 3);
}

} // namespace korva::panetest
