// The animation pane: loading an area, its edits and their codes, the open dialog,
// and the poster editor's button with its one retitle worker.

#include <atomic>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/retitleworker.h"
#include "content/picture/ui/flashpro.h"
#include "platform/dialogs.h"
#include "platform/workthread.h"
#include "shell/records.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// Keeps a value copy of each UM_FLASHPRO message the pane sends, taking the area's fields at send
// time, so later edits to that area cannot change what a test sees.
struct RecordingView : MessageTarget {
    struct Sent {
        WPARAM code = 0;
        QString fileName;
        std::int32_t framesToUse = 0;
        std::int32_t speed = 0;
    };
    std::vector<Sent> sent;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_FLASHPRO) {
            const auto* copy = fromLParam<CFlashCrol>(lParam);
            sent.push_back({wParam, copy->FileName, copy->FramesToUse, copy->Speed});
        }
        return 0;
    }
};

// Builds a pane over a temporary folder with scripted dialogs, a recording editor starter and a
// retitle worker that counts its passes.
struct Rig {
    // The comma expression sets the built-in texts before the pane is constructed; dir and dialogs
    // are declared before pane, so they exist when it is built and outlive it when the rig goes.
    Rig() : pane((UiTexts().SetBuiltinTexts(), dir.path()))
    {
        pane.SetDialogs(&dialogs);
        pane.SetDocumentsFolder(dir.path());
        // No process is run: the starter records the path and returns startWorks, so a test can
        // make a start fail.
        pane.SetEditorStarter([this](const QString& path) {
            started.push_back(path);
            return startWorks;
        });
        auto worker = std::make_unique<RetitleWorker>([this] { ++passes; }, std::chrono::milliseconds(5));
        // The raw pointer is kept before ownership moves to the pane and stays valid only while
        // the pane lives.
        this->worker = worker.get();
        pane.SetRetitleWorker(std::move(worker));
    }
    template <typename T>
    T* Ctl(int id)
    {
        // A missing id is reported as a failure, but null is still returned to the caller.
        T* w = pane.ControlAs<T>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void Load(CFlashCrol& area)
    {
        // The view window is set before the message, so what the pane sends goes to the recording
        // view; clearing afterwards leaves only messages sent after the load.
        area.ViewWindow = &view;
        pane.windowProc(UM_FLASHPRO, 0, toLParam(static_cast<CControlWindow*>(&area)));
        view.sent.clear();
    }
    void Type(int id, const QString& text)
    {
        QLineEdit* edit = Ctl<QLineEdit>(id);
        edit->setText(text);
        // setText alone does not emit textEdited, so the signal is emitted by hand to act like
        // typing.
        emit edit->textEdited(text);
    }
    // Puts the editor file where EditorPath points; only its existence matters while the recording
    // starter is in use.
    void PutEditor()
    {
        QDir(dir.path()).mkpath(QStringLiteral("zurovi"));
        QFile f(dir.filePath(QStringLiteral("zurovi/qorn.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CFlashpro pane;
    RecordingView view;
    std::vector<QString> started;
    bool startWorks = true;
    std::atomic<int> passes{0};
    RetitleWorker* worker = nullptr;
};

// Every field has a distinct value, so each edit's expected text can come from only one field.
CFlashCrol AnArea()
{
    CFlashCrol area;
    area.Key = QStringLiteral("Flash,1");
    area.Name = QStringLiteral("动画1");
    area.ProgramPos = QPoint(16, 8);
    area.Width = 64;
    area.Height = 32;
    area.FileName = QStringLiteral("/tmp/a.gif");
    area.TotalFrames = 12;
    area.FramesToUse = 4;
    area.Speed = 120;
    return area;
}

TEST(FlashPane, LoadShowsTheAreaAndSendsNothing)
{
    Rig rig;
    // Before any load the labels show the built-in texts and the total shows 0.
    EXPECT_EQ(rig.Ctl<QLabel>(1229)->text(), QStringLiteral("动画来源"));
    EXPECT_EQ(rig.Ctl<QPushButton>(1059)->text(), QStringLiteral("打开"));
    EXPECT_EQ(rig.Ctl<QPushButton>(1062)->text(), QStringLiteral("海报编辑器"));
    EXPECT_EQ(rig.Ctl<QLabel>(1127)->text(), QStringLiteral("0"));
    CFlashCrol area = AnArea();
    rig.Load(area);
    EXPECT_TRUE(rig.view.sent.empty());
    EXPECT_EQ(rig.Ctl<QLineEdit>(1034)->text(), QStringLiteral("动画1"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1035)->text(), QStringLiteral("16"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1048)->text(), QStringLiteral("32"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1058)->text(), QStringLiteral("/tmp/a.gif"));
    EXPECT_TRUE(rig.Ctl<QLineEdit>(1058)->isReadOnly());
    EXPECT_EQ(rig.Ctl<QLineEdit>(1060)->text(), QStringLiteral("4"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1061)->text(), QStringLiteral("120"));
    EXPECT_EQ(rig.Ctl<QLabel>(1127)->text(), QStringLiteral("12"));
    // Only the total comes into the copy with a load.
    EXPECT_EQ(rig.pane.WorkingCopy().TotalFrames, 12);
    EXPECT_EQ(rig.pane.WorkingCopy().Speed, 100);
}

TEST(FlashPane, EditsAndTheirCodes)
{
    Rig rig;
    CFlashCrol area = AnArea();
    rig.Load(area);
    // The cases run in order on one pane, so values carry over: after the cleared case framesToUse
    // stays 0 in the speed cases, and speed stays 100 from the load until it is typed.
    struct Case {
        int id;
        QString typed;
        QString shown;
        WPARAM code;
        std::int32_t framesToUse, speed;
    } cases[] = {
        {1060, QStringLiteral("30"), QStringLiteral("12"), 2531, 12, 100}, // above the total
        {1060, QStringLiteral("7"), QStringLiteral("7"), 2531, 7, 100},
        {1060, QString(), QString(), 2531, 0, 100},                        // cleared
        {1061, QStringLiteral("250"), QStringLiteral("250"), 2532, 0, 250},
        {1061, QStringLiteral("0"), QStringLiteral("0"), 2532, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared before each case, so each edit must send exactly one message.
        rig.view.sent.clear();
        rig.Type(c.id, c.typed);
        ASSERT_EQ(rig.view.sent.size(), 1u);
        EXPECT_EQ(rig.view.sent[0].code, c.code);
        EXPECT_EQ(rig.view.sent[0].framesToUse, c.framesToUse);
        EXPECT_EQ(rig.view.sent[0].speed, c.speed);
        EXPECT_EQ(rig.Ctl<QLineEdit>(c.id)->text(), c.shown);
    }
}

TEST(FlashPane, OpenDialog)
{
    Rig rig;
    CFlashCrol area = AnArea();
    rig.Load(area);
    // Answers are used in press order: the first press gets a cancel, the second a path.
    rig.dialogs.fileAnswers = {std::nullopt, QStringLiteral("/data/new.gif")};
    rig.Ctl<QPushButton>(1059)->click(); // cancel: nothing
    EXPECT_TRUE(rig.view.sent.empty());
    rig.Ctl<QPushButton>(1059)->click();
    ASSERT_EQ(rig.view.sent.size(), 1u);
    EXPECT_EQ(rig.view.sent[0].code, 2530u);
    EXPECT_EQ(rig.view.sent[0].fileName, QStringLiteral("/data/new.gif"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1058)->text(), QStringLiteral("/data/new.gif"));
    // Both presses asked for a file; the first request shows the default name, the two filters and
    // the documents folder set in the rig.
    ASSERT_EQ(rig.dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(rig.dialogs.fileRequests[0].fileName, QStringLiteral("动画.Gif"));
    EXPECT_EQ(rig.dialogs.fileRequests[0].filters,
              (QStringList{QStringLiteral("Data Files (*.Gif)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(rig.dialogs.fileRequests[0].folder, rig.dir.path());
    // The total is shown again only when the area is loaded again.
    EXPECT_EQ(rig.Ctl<QLabel>(1127)->text(), QStringLiteral("12"));
}

TEST(FlashPane, PosterEditorWithoutItsFile)
{
    Rig rig;
    // A fresh folder has no editor file, so the press only shows the error; the starter is never
    // called and no worker starts.
    rig.Ctl<QPushButton>(1062)->click();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, QStringLiteral("海报编辑打开失败！加载qorn.bin文件出错！"));
    EXPECT_EQ(rig.dialogs.shown[0].caption, QStringLiteral("err!"));
    EXPECT_TRUE(rig.started.empty());
    EXPECT_FALSE(rig.worker->Started());

    // A file that does not start: the same message, no worker.
    rig.PutEditor();
    // Now the file exists but the starter fails: it is called once, the same error is shown again
    // and the worker stays stopped.
    rig.startWorks = false;
    rig.Ctl<QPushButton>(1062)->click();
    EXPECT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_EQ(rig.started.size(), 1u);
    EXPECT_FALSE(rig.worker->Started());
}

TEST(FlashPane, EachPressStartsAnEditorAndOneWorkerRetitles)
{
    std::atomic<int>* passes = nullptr;
    {
        Rig rig;
        passes = &rig.passes;
        rig.PutEditor();
        rig.Ctl<QPushButton>(1062)->click();
        rig.Ctl<QPushButton>(1062)->click();
        EXPECT_TRUE(rig.dialogs.shown.empty());
        EXPECT_EQ(rig.started, (std::vector<QString>{rig.pane.EditorPath(), rig.pane.EditorPath()}));
        EXPECT_EQ(rig.pane.EditorPath(), QDir(rig.dir.path()).absoluteFilePath(QStringLiteral("zurovi/qorn.bin")));
        EXPECT_TRUE(rig.worker->Started());
        // Three passes show the worker keeps retitling on its 5 ms period, not just once.
        EXPECT_TRUE(test::PollUntil([&] { return rig.passes.load() >= 3; }));
        // The pane goes with the program: the worker is stopped and joined with it.
    }
    (void)passes;
}

// No thread to be had for the retitling: the editor starts all the same, nothing is
// told (its window keeps its own title), and a later press retitles.
TEST(FlashPane, NoThreadForTheRetitleStillStartsTheEditor)
{
    Rig rig;
    rig.PutEditor();
    // Refusal is switched on only around the first press, so the second press meets a normal
    // thread start.
    RefuseThreadStarts(1);
    rig.Ctl<QPushButton>(1062)->click();
    RefuseThreadStarts(0);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.started.size(), 1u);
    EXPECT_FALSE(rig.worker->Started());
    rig.Ctl<QPushButton>(1062)->click();
    EXPECT_TRUE(rig.worker->Started());
    EXPECT_TRUE(test::PollUntil([&] { return rig.passes.load() >= 1; }));
}

TEST(FlashPane, TheRealStarterStartsTheEditorFileOncePerPress)
{
    Rig rig;
    rig.pane.SetEditorStarter({});
    // A second pane over the same folder with no starter set, so its presses go through its own
    // starting of the editor file; it shares the rig's dialogs.
    CFlashpro real(rig.dir.path());
    real.SetDialogs(&rig.dialogs);
    real.SetRetitleWorker(std::make_unique<RetitleWorker>([] {}, std::chrono::milliseconds(5)));
    // A stand-in editor that leaves a line per start in a file beside it.
    QDir(rig.dir.path()).mkpath(QStringLiteral("zurovi"));
    const QString marker = rig.dir.filePath(QStringLiteral("starts"));
    const QString editor = real.EditorPath();
    {
        QFile f(editor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(marker).toUtf8());
    }
    // The script runs only if it is executable by its owner.
    QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    real.OnPosterEditor();
    real.OnPosterEditor();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    QByteArray lines;
    // The started processes write asynchronously, so the marker is read until it has two lines; a
    // timeout shows up in the check below.
    test::PollUntil([&] {
        QFile m(marker);
        if (m.open(QIODevice::ReadOnly))
            lines = m.readAll();
        return lines.count('\n') >= 2;
    });
    // Exactly two lines: one start per call, none repeated or lost.
    EXPECT_EQ(lines, QByteArray("started\nstarted\n"));

    // Only when the variable names a folder, the rig's pane is loaded, sized and saved there as
    // flashpro.png.
    if (!qEnvironmentVariableIsEmpty("KORVA_FLASH_SHOTS")) {
        CFlashCrol area = AnArea();
        rig.Load(area);
        rig.pane.resize(1060, 210);
        rig.pane.grab().save(qEnvironmentVariable("KORVA_FLASH_SHOTS") + QStringLiteral("/flashpro.png"));
    }
}

} // namespace
} // namespace korva
