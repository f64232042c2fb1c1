// An edit that cannot get memory at any step of its judging and making leaves the area
// as it was: its pages, its record, the card compiled from it and the next save; the
// user hears it once, naming the area, and the pane shows what the area holds. An
// area the count would bring back after another's edit and that cannot get memory
// stays left out with what it holds. Each allocation of the edit is failed in turn.
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "compiler/compilecarddata.h"
#include "content/contentdrawings.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photocrol.h"
#include "canvas/canvasedit.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "picture/phototestkit.h"
#include "platform/ownedfaults.h"
#include "platform/workthread.h"
#include "shell/openprogress.h"
#include "shell/projectmodel.h"
#include "shell/projectset.h"
#include "support/budgetscope.h"
#include "support/busyscope.h"
#include "texts/costtexts.h"

namespace korva::editmemorytest {

using namespace canvastest;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Faults off whatever the test does.
struct FaultsOff {
    ~FaultsOff()
    {
        StopOwnedAllocationFaults();
        CountSmallBitmapsAsOwned(false);
    }
};

void SendHeight(CKORVAView& view, const QString& key, int height)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(key));
    SendFromPane(view, key, kind->paneNameCode + 4, [height](CControlWindow& c) { c.Height = height; });
}

// A drag of the middle of the area's bottom edge to `rows` rows, as the mouse makes
// it, up to the release: the drag draws the band, the release makes the edit.
void DragHeightUpToRelease(CKORVAView& view, ViewRig& rig, const QString& key, int rows)
{
    CControlWindow& area = *view.FindArea(key);
    view.SelectedAreaKey = area.Key;
    view.CurrentProgramKey = area.ProgramKey;
    const QPoint edge(area.ScreenPos.x() + area.Width / 2, area.ScreenPos.y() + area.Height);
    rig.Move(edge.x(), edge.y(), 0);
    ASSERT_EQ(view.ResizeEdge, QStringLiteral("BSIZENS"));
    rig.Press(edge.x(), edge.y());
    // The first step stays on the press point, where the resize starts.
    rig.Move(edge.x(), edge.y());
    rig.Move(edge.x(), area.ScreenPos.y() + rows);
}

void ReleaseAtHeight(CKORVAView& view, ViewRig& rig, const QString& key, int rows)
{
    const CControlWindow& area = *view.FindArea(key);
    rig.Release(area.ScreenPos.x() + area.Width / 2, area.ScreenPos.y() + rows);
}

// A picture-text area holding one caption of several pages, its pages large enough to
// be memory of their own.
QString AddCaptionArea(CKORVAView& view, int width, int height, const QString& name, int words)
{
    CControlWindow* added = view.AddAreaOfKind(KindPhoto);
    if (!added)
        return {};
    const QString key = added->Key;
    added->Name = name;
    added->Width = width;
    added->Height = height;
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << QStringLiteral("word%1").arg(i);
    const QString item = name + QStringLiteral("c");
    const QString path =
        phototest::WriteFile(ItemFilePath(item, QStringLiteral(".rtf")), phototest::Rtf({text.join(u' ')}));
    SendFromPane(view, key, 2795, [&](CControlWindow& c) {
        auto& copy = dynamic_cast<CPhotoCrol&>(c);
        copy.CurrentItemName = item;
        copy.FilePath = path;
    });
    SendFromPane(view, key, 2799, [](CControlWindow&) {});
    return key;
}

QString AddStaticArea(CKORVAView& view, int width, int height)
{
    CControlWindow* added = view.AddAreaOfKind(KindStaticText);
    if (!added)
        return {};
    const QString key = added->Key;
    const int code = AreaKindOf(KindStaticText)->paneNameCode;
    SendFromPane(view, key, code + 3, [width](CControlWindow& c) { c.Width = width; });
    SendHeight(view, key, height);
    return key;
}

// A project of one such area, saved once: opened, the caption's runs are measured
// first by the count of the first edit.
QString CaptionProject()
{
    static const QTemporaryDir folder;
    static const QString path = [] {
        const QString saved = folder.filePath(QStringLiteral("caption.ZQ"));
        ViewRig maker(512, 256);
        CPhotoCrol::SetLoadWait([](int) {});
        AddCaptionArea(*maker.view, 512, 160, QStringLiteral("字幕区"), 24);
        EXPECT_TRUE(maker.view->SaveProjectTo(saved));
        return saved;
    }();
    return path;
}

QString AddMovingArea(CKORVAView& view, int width, int height, int lines)
{
    CControlWindow* added = view.AddAreaOfKind(KindMoving);
    if (!added)
        return {};
    const QString key = added->Key;
    SendFromPane(view, key, AreaKindOf(KindMoving)->paneNameCode + 3, [width](CControlWindow& c) { c.Width = width; });
    SendHeight(view, key, height);
    QString text;
    for (int line = 0; line < lines; ++line)
        text += QStringLiteral("line %1 of the text\r\n").arg(line);
    SendFromPane(view, key, 3225, [&](CControlWindow& c) { dynamic_cast<CMovingCrol&>(c).Text = text; });
    return key;
}

// What the area holds that an edit would make again: its page lists, by identity.
std::vector<const void*> HeldPages(CKORVAView& view, const QString& key)
{
    std::vector<const void*> held;
    CControlWindow* area = view.FindArea(key);
    if (auto* photo = dynamic_cast<CPhotoCrol*>(area)) {
        for (const auto& item : photo->CaptionItems) {
            held.push_back(item->Pages.Get().get());
            held.push_back(item->ScrollPages.Get().get());
        }
    } else if (auto* moving = dynamic_cast<CMovingCrol*>(area)) {
        held.push_back(moving->Pages().get());
    }
    // A static text holds one drawing, made again from its record at each Draw.
    return held;
}

// Whether every page the area holds is drawn (none published without its bitmap).
bool EveryPageDrawn(CKORVAView& view, const QString& key)
{
    CControlWindow* area = view.FindArea(key);
    auto drawn = [](const auto& list) {
        for (const PINGDATA& page : list)
            if (!page.PageBitmap || page.PageBitmap->IsNull())
                return false;
        return true;
    };
    if (auto* photo = dynamic_cast<CPhotoCrol*>(area)) {
        for (const auto& item : photo->CaptionItems)
            if (!drawn(*item->Pages.Get()) || !drawn(*item->ScrollPages.Get()))
                return false;
        return true;
    }
    if (auto* moving = dynamic_cast<CMovingCrol*>(area))
        return !moving->Pages()->empty() && drawn(*moving->Pages());
    return dynamic_cast<CStaticTextCrol*>(area) != nullptr;
}

struct Rig {
    ViewRig view;
    QString key;
    // The height each reload of the pane shows (UM_SELECTITEM of an area).
    std::vector<int> paneHeights;

    Rig(QSize screen, const std::function<QString(CKORVAView&)>& make) : view(screen.width(), screen.height())
    {
        // Files read at once: nothing here waits for a file being written.
        CPhotoCrol::SetLoadWait([](int) {});
        view.frame.panes = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == UM_SELECTITEM && (wParam == 0 || wParam == SELECT_AS_HELD) && lParam)
                paneHeights.push_back(fromLParam<CControlWindow>(lParam)->Height);
        };
        key = make(*view.view);
        view.dialogs.shown.clear();
        paneHeights.clear();
    }
    CControlWindow* Area() const { return view.view->FindArea(key); }
    // Saved where every rig of a test saves (the file names itself).
    QByteArray Saved()
    {
        static const QTemporaryDir saves;
        const QString path = saves.filePath(QStringLiteral("p.ZQ"));
        EXPECT_TRUE(view.view->SaveProjectTo(path));
        return FileBytes(path);
    }
    QByteArray Card()
    {
        const QString path = view.dir.filePath(QStringLiteral("KORVAD.BIN"));
        // The clock the card is offered is held, so that two compiles are alike.
        CompileServices services;
        services.confirmSchedule = [](CProjectSet& schedule) {
            schedule.ClockDate = OleDateTime(2026, 1, 1, 0, 0, 0);
            schedule.ClockTime = OleDateTime(1899, 12, 30, 12, 0, 0);
            return true;
        };
        EXPECT_TRUE(CompileCardData(*view.view, path, services));
        return FileBytes(path);
    }
};

TEST(EditMemory, AnEditThatCannotGetMemoryAtAnyStepLeavesTheAreaAsItWas)
{
    struct Case {
        const char* what;
        QSize screen;
        std::function<QString(CKORVAView&)> make;
        int from;
        int to;
        bool mouse = false;
        // Whether the count that judges the edit measures the caption on the window's
        // thread, asking memory there too.
        bool judgeMeasures = false;
    };
    const Case cases[] = {
        {"a picture-text caption's height", QSize(512, 256),
         [](CKORVAView& v) { return AddCaptionArea(v, 512, 160, QStringLiteral("字幕区"), 24); }, 160, 144},
        {"a picture-text caption's height, opened", QSize(512, 256),
         [](CKORVAView& v) {
             return v.OpenProjectFrom(CaptionProject()) ? v.AreaSlot(KindPhoto).At(0)->Key : QString();
         },
         160, 144, false, true},
        {"a picture-text caption's height dragged", QSize(512, 256),
         [](CKORVAView& v) { return AddCaptionArea(v, 512, 160, QStringLiteral("字幕区"), 24); }, 160, 144, true},
        {"a static text's height", QSize(512, 256), [](CKORVAView& v) { return AddStaticArea(v, 512, 160); }, 160,
         144},
        // Pages past what the text kinds keep for reuse, so that each is asked for.
        {"a multi-line text's height", QSize(2080, 2048),
         [](CKORVAView& v) { return AddMovingArea(v, 2080, 2048, 200); }, 2048, 2040},
    };
    const FaultsOff off;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edit once whole: how many allocations it asks, and what it leaves.
        std::uint64_t asked = 0;
        QByteArray savedWhole;
        {
            Rig whole(c.screen, c.make);
            ASSERT_FALSE(whole.key.isEmpty());
            ASSERT_EQ(whole.Area()->Height, c.from);
            ASSERT_TRUE(EveryPageDrawn(*whole.view.view, whole.key));
            if (c.mouse)
                DragHeightUpToRelease(*whole.view.view, whole.view, whole.key, c.to);
            const std::uint64_t before = OwnedAllocationsAsked();
            const int measured = CaptionRunsMeasuredOnThisThread();
            if (c.mouse)
                ReleaseAtHeight(*whole.view.view, whole.view, whole.key, c.to);
            else
                SendHeight(*whole.view.view, whole.key, c.to);
            asked = OwnedAllocationsAsked() - before;
            EXPECT_EQ(CaptionRunsMeasuredOnThisThread() > measured, c.judgeMeasures);
            ASSERT_EQ(whole.Area()->Height, c.to);
            ASSERT_TRUE(EveryPageDrawn(*whole.view.view, whole.key));
            ASSERT_TRUE(whole.view.dialogs.shown.empty());
            whole.Card();
            savedWhole = whole.Saved();
        }
        ASSERT_GT(asked, 0u);
        int refused = 0;
        for (std::uint64_t point = 0; point < asked; ++point) {
            SCOPED_TRACE(testing::Message() << "allocation " << point << " of " << asked << " fails");
            Rig rig(c.screen, c.make);
            const QString name = rig.Area()->Name;
            const QByteArray cardBefore = rig.Card();
            const QByteArray savedBefore = rig.Saved();
            const std::vector<const void*> pagesBefore = HeldPages(*rig.view.view, rig.key);
            const bool modifiedBefore = rig.view.view->Modified;
            rig.view.dialogs.shown.clear();

            if (c.mouse)
                DragHeightUpToRelease(*rig.view.view, rig.view, rig.key, c.to);
            FailOwnedAllocationsAfter(std::int64_t(point), 1);
            if (c.mouse)
                ReleaseAtHeight(*rig.view.view, rig.view, rig.key, c.to);
            else
                SendHeight(*rig.view.view, rig.key, c.to);
            const bool failed = OwnedAllocationsFailed() == 1;
            StopOwnedAllocationFaults();

            ASSERT_NE(rig.Area(), nullptr);
            if (rig.Area()->Height == c.to) {
                // Memory it could do without (a page picture kept from an earlier
                // drawing came back, a decode read another way): taken whole, every
                // page drawn, nothing said, the save the whole edit's.
                EXPECT_TRUE(EveryPageDrawn(*rig.view.view, rig.key));
                EXPECT_TRUE(rig.view.dialogs.shown.empty());
                rig.Card();
                EXPECT_TRUE(rig.Saved() == savedWhole);
                continue;
            }
            ASSERT_TRUE(failed);
            ++refused;
            EXPECT_EQ(rig.Area()->Height, c.from);
            EXPECT_TRUE(HeldPages(*rig.view.view, rig.key) == pagesBefore);
            EXPECT_TRUE(EveryPageDrawn(*rig.view.view, rig.key));
            ASSERT_EQ(rig.view.dialogs.shown.size(), 1u);
            EXPECT_EQ(rig.view.dialogs.shown[0].text, EditNoMemoryMessage(name));
            ASSERT_FALSE(rig.paneHeights.empty());
            EXPECT_EQ(rig.paneHeights.back(), c.from);
            // The project is marked as it was, a drag refused too; a drag's record
            // keeps the drag's state, refused or not: that is the drag's, not the edit's.
            EXPECT_EQ(rig.view.view->Modified, modifiedBefore);
            if (!c.mouse) {
                EXPECT_TRUE(rig.Saved() == savedBefore);
            }
            EXPECT_TRUE(rig.Card() == cardBefore);
        }
        // Every page is an allocation of its own: most points refuse.
        EXPECT_GT(refused, int(asked / 2));
    }
}

} // namespace korva::editmemorytest

namespace korva::editmemorytest {

// Two multi-line texts, the second left out by the open; a shrink of the first frees
// its room, and the second comes back with its pages drawn.
// Wherever memory fails, either the shrink is refused and nothing changed, or it is
// taken and the text stays left out as it was, so that the save writes what the whole
// edit's save writes; each time the user hears it once, naming the area.
TEST(EditMemory, AnAreaThatCannotComeBackStaysLeftOutAsItWas)
{
    const FaultsOff off;
    constexpr int kFrom = 160;
    constexpr int kTo = 144;
    // The text's pages past what the text kinds keep for reuse, so each is asked for.
    const QSize screen(2080, 2048);
    Rig maker(screen, [](CKORVAView& v) {
        AddMovingArea(v, 512, kFrom, 30);
        return AddMovingArea(v, 2080, 2048, 130);
    });
    const QString project = maker.view.dir.filePath(QStringLiteral("two.ZQ"));
    ASSERT_TRUE(maker.view.view->SaveProjectTo(project));
    const QString first = maker.view.view->AreaSlot(KindMoving).At(0)->Key;
    ASSERT_FALSE(first.isEmpty());
    const QString second = maker.key;

    // The budget the two take once the first is shrunk: opened with it, the second
    // is left out, and the shrink brings it back.
    std::int64_t budget = 0;
    {
        Rig whole(screen, [&](CKORVAView& v) { return v.OpenProjectFrom(project) ? first : QString(); });
        SendHeight(*whole.view.view, first, kTo);
        budget = whole.view.view->CountAsOpened().Total;
    }
    const test::ProjectBudgetScope scope(budget);
    auto opened = [&](CKORVAView& v) { return v.OpenProjectFrom(project) ? first : QString(); };

    std::uint64_t asked = 0;
    QByteArray savedWhole;
    {
        Rig whole(screen, opened);
        ASSERT_TRUE(whole.view.view->FindArea(second)->CostLeftOut);
        const std::uint64_t before = OwnedAllocationsAsked();
        SendHeight(*whole.view.view, first, kTo);
        asked = OwnedAllocationsAsked() - before;
        ASSERT_EQ(whole.Area()->Height, kTo);
        ASSERT_FALSE(whole.view.view->FindArea(second)->CostLeftOut);
        ASSERT_TRUE(whole.view.dialogs.shown.empty());
        savedWhole = whole.Saved();
    }
    ASSERT_GE(asked, 2u);
    int refused = 0;
    int keptOut = 0;
    for (std::uint64_t point = 0; point < asked; ++point) {
        SCOPED_TRACE(testing::Message() << "allocation " << point << " of " << asked << " fails");
        Rig rig(screen, opened);
        CKORVAView& view = *rig.view.view;
        ASSERT_TRUE(view.FindArea(second)->CostLeftOut);
        const QByteArray savedBefore = rig.Saved();
        const std::vector<const void*> firstPages = HeldPages(view, first);
        const std::vector<const void*> secondPages = HeldPages(view, second);
        rig.view.dialogs.shown.clear();

        FailOwnedAllocationsAfter(std::int64_t(point), 1);
        SendHeight(view, first, kTo);
        const bool failed = OwnedAllocationsFailed() == 1;
        StopOwnedAllocationFaults();

        const bool back = !view.FindArea(second)->CostLeftOut;
        if (rig.Area()->Height == kTo && back) {
            EXPECT_TRUE(EveryPageDrawn(view, second));
            EXPECT_TRUE(rig.view.dialogs.shown.empty());
            EXPECT_TRUE(rig.Saved() == savedWhole);
            continue;
        }
        ASSERT_TRUE(failed);
        ASSERT_FALSE(back);
        EXPECT_TRUE(HeldPages(view, second) == secondPages);
        ASSERT_EQ(rig.view.dialogs.shown.size(), 1u);
        if (rig.Area()->Height == kFrom) {
            ++refused;
            EXPECT_EQ(rig.view.dialogs.shown[0].text, EditNoMemoryMessage(rig.Area()->Name));
            EXPECT_TRUE(HeldPages(view, first) == firstPages);
            ASSERT_FALSE(rig.paneHeights.empty());
            EXPECT_EQ(rig.paneHeights.back(), kFrom);
            EXPECT_TRUE(rig.Saved() == savedBefore);
        } else {
            ++keptOut;
            EXPECT_EQ(rig.Area()->Height, kTo);
            EXPECT_EQ(rig.view.dialogs.shown[0].text, BringBackNoMemoryMessage(view.FindArea(second)->Name));
            EXPECT_TRUE(rig.Saved() == savedWhole);
        }
    }
    // The text's pages are the most of what the edit asks.
    EXPECT_GT(keptOut, 0);
    EXPECT_EQ(refused + keptOut, int(asked));
}

} // namespace korva::editmemorytest

namespace korva::editmemorytest {

// A caption drawn at a size its pages were not made for makes them as it draws: with
// no memory for them the pages it had stay, none published undrawn, and the user hears
// that the area could not be drawn for memory, not that the project is too large.
TEST(EditMemory, ADrawingThatCannotGetMemoryKeepsThePagesAndSaysWhy)
{
    const FaultsOff off;
    ViewRig rig(640, 256);
    CControlWindow* added = rig.view->AddAreaOfKind(KindCaption);
    ASSERT_NE(added, nullptr);
    auto& caption = dynamic_cast<CCaptionCrol&>(*added);
    caption.Text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    caption.Width = 520;
    caption.Height = 100;
    DrawContent(caption);
    const auto before = caption.Pages();
    ASSERT_FALSE(before->empty());
    rig.dialogs.shown.clear();

    // A size no other test draws, so that each page is asked for anew.
    caption.Height = 130;
    FailOwnedAllocationsAfter(0, -1);
    DrawContent(caption);
    StopOwnedAllocationFaults();
    EXPECT_GT(OwnedAllocationsFailed(), 0u);
    EXPECT_EQ(caption.Pages(), before);
    for (const PINGDATA& page : *caption.Pages())
        EXPECT_TRUE(page.PageBitmap && !page.PageBitmap->IsNull());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, DrawNoMemoryMessage(caption.Name));
}

} // namespace korva::editmemorytest

namespace korva::editmemorytest {

// A new multi-line text lays its pages out as it is made: where they cannot get
// memory, no area is added and the user hears it once, naming the area; the project
// and its next save are as before. The same add once memory is back goes through.
TEST(EditMemory, AMultiLineTextThatCannotGetMemoryAsItIsAddedIsNotAdded)
{
    const FaultsOff off;
    // A screen smaller than the add size, of a height no other test draws: the new
    // area's pages are asked for anew, none reused.
    ViewRig rig(61, 29);
    const QString path = QDir(rig.dir.path()).filePath(QStringLiteral("p.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    const QByteArray before = FileBytes(path);
    rig.dialogs.shown.clear();

    // Its pages are small: the heap's, counted here too.
    CountSmallBitmapsAsOwned(true);
    FailOwnedAllocationsAfter(0, -1);
    const int areasBefore = rig.view->AreaSlot(KindMoving).Size();
    EXPECT_EQ(rig.view->AddAreaOfKind(KindMoving), nullptr);
    const std::uint64_t failed = OwnedAllocationsFailed();
    StopOwnedAllocationFaults();
    CountSmallBitmapsAsOwned(false);
    ASSERT_GT(failed, 0u);
    EXPECT_EQ(rig.view->AreaSlot(KindMoving).Size(), areasBefore);
    EXPECT_TRUE(rig.Program().WindowKeys.isEmpty());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    const QString said = rig.dialogs.shown[0].text;
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    EXPECT_EQ(FileBytes(path), before);

    // Nothing was used up: the area then added takes the name the refused one had.
    rig.dialogs.shown.clear();
    CControlWindow* added = rig.view->AddAreaOfKind(KindMoving);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(said, EditNoMemoryMessage(added->Name));
    EXPECT_TRUE(EveryPageDrawn(*rig.view, added->Key));
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

// A progress window nobody answers.
struct QuietProgress : OpenProgress {
    void Begin(const QString&) override {}
    bool Report(int) override { return true; }
    bool Wait(int) override { return true; }
    void End() override {}
};

// Thread starts refused while it lives, the idle work threads gone first: the next
// work has to start one.
struct NoThreads {
    explicit NoThreads(std::int64_t count)
    {
        EndIdleWorkThreads();
        RefuseThreadStarts(count);
    }
    ~NoThreads() { RefuseThreadStarts(0); }
};

// With no thread to be had for the work (every start refused, or the first alone), an
// edit, a save and an open are done all the same, on the window's thread: the edit
// taken with every page drawn, nothing said, and the project saved and opened again
// as it was.
TEST(EditMemory, AnEditASaveAndAnOpenWithNoThreadForTheirWork)
{
    for (const std::int64_t refused : {std::int64_t(-1), std::int64_t(1)}) {
        SCOPED_TRACE(testing::Message() << "refused " << refused);
        QuietProgress progress;
        const test::BusyScope busy(&progress);
        Rig rig({512, 256}, [](CKORVAView& view) { return AddCaptionArea(view, 512, 160, QStringLiteral("字幕区"), 24); });
        const QString path = QDir(rig.view.dir.path()).filePath(QStringLiteral("threads.ZQ"));
        const NoThreads none(refused);

        SendHeight(*rig.view.view, rig.key, 200);
        EXPECT_GE(ThreadStartsRefused(), 1) << "the edit started no thread";
        ASSERT_NE(rig.Area(), nullptr);
        EXPECT_EQ(rig.Area()->Height, 200);
        EXPECT_TRUE(EveryPageDrawn(*rig.view.view, rig.key));
        EXPECT_TRUE(rig.view.view->Modified);
        for (const auto& told : rig.view.dialogs.shown)
            ADD_FAILURE() << "said at the edit: " << told.text.toStdString();

        const std::int64_t beforeSave = ThreadStartsRefused();
        ASSERT_TRUE(rig.view.view->SaveProjectTo(path));
        if (refused < 0) {
            EXPECT_GT(ThreadStartsRefused(), beforeSave) << "the save started no thread";
        }
        EXPECT_FALSE(rig.view.view->Modified);

        ViewRig other(512, 256);
        const std::int64_t beforeOpen = ThreadStartsRefused();
        ASSERT_TRUE(other.view->OpenProjectFrom(path));
        if (refused < 0) {
            EXPECT_GT(ThreadStartsRefused(), beforeOpen) << "the open started no thread";
        }
        CControlWindow* opened = other.view->FindArea(rig.key);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->Height, 200);
        EXPECT_TRUE(EveryPageDrawn(*other.view, rig.key));
        EXPECT_FALSE(other.view->Modified);
    }
}

} // namespace korva::editmemorytest
