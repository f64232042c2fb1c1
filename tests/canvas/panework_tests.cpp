// A pane's change of any kind makes what grows with the area's content by other work
// before the area takes it: the window answers meanwhile and its progress says what
// is changed; a Cancel there gives back the area as it was before the edit.
#include <new>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "content/areakind.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/clock/localclock.h"
#include "content/contentdrawings.h"
#include "content/picture/flashcrol.h"
#include "content/picture/photocrol.h"
#include "content/picture/photopiccrol.h"
#include "content/text/captioncrol.h"
#include "content/text/statictextcrol.h"
#include "picture/flashtestkit.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "platform/painter.h"
#include "support/budgetscope.h"
#include "support/nonregularfiles.h"
#include "support/busyscope.h"
#include "shell/openprogress.h"
#include "support/workgate.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// Cancel is pressed once `cancelWhen` holds; what each wait's window said is kept.
struct HeldEditProgress : OpenProgress {
    std::function<bool()> cancelWhen;
    QStringList begun;
    // The times the window answered while the work ran.
    int answers = 0;
    // Run at each answer, when given.
    std::function<void()> look;
    void Begin(const QString& text) override { begun << text; }
    bool Report(int) override { return Answer(); }
    bool Wait(int) override { return Answer(); }
    bool Answer()
    {
        ++answers;
        if (look)
            look();
        return Going();
    }
    void End() override {}
    bool Going() const { return !(cancelWhen && cancelWhen()); }
};

// A pane change as the kind's pane sends it: the area's own record with the value set.
void SendPaneChange(CKORVAView& view, CControlWindow& area, int code, const std::function<void(CControlWindow&)>& set)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone(area);
    ASSERT_NE(copy, nullptr);
    set(*copy);
    view.OnAreaPaneChange(kind->paneMessage, code, *copy);
}

void PaneSize(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    SendPaneChange(view, area, code + 3, [&](CControlWindow& c) { c.Width = width; });
    SendPaneChange(view, area, code + 4, [&](CControlWindow& c) { c.Height = height; });
}

// An area of a kind at 320 x 240 on a 512 x 256 screen, drawn once; null when the kind
// adds none.
CControlWindow* DrawnAreaOfKind(ViewRig& rig, int kind)
{
    CControlWindow* area = rig.view->AddAreaOfKind(kind);
    if (!area)
        return nullptr;
    PaneSize(*rig.view, *area, 320, 240);
    rig.view->RepaintCanvasNow();
    return area;
}

QByteArray RecordOf(const AreaKind& kind, CControlWindow& area)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    kind.serialize(area, ar, 0x7fffffff);
    ar.Close();
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sizes of every kind whose pane sends changes, each held at its work and
// cancelled there: the record, the saved file and the canvas are as before the edit,
// and the project is not modified.
TEST(PaneWork, ACancelledEditOfEveryKindLeavesTheAreaAsItWas)
{
    // The clocks show one moment: the canvases compared are drawn seconds apart.
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    int kinds = 0;
    for (const AreaKind* kind : AreaKinds()) {
        if (!kind->Built() || !kind->clone || kind->paneNameCode == 0 || (kind->flags & AreaKind::BorderItem))
            continue;
        for (const int field : {3, 4}) {
            SCOPED_TRACE(testing::Message() << kind->word << (field == 3 ? " width" : " height"));
            ViewRig rig(256, 128);
            CControlWindow* area = rig.view->AddAreaOfKind(kind->slot);
            ASSERT_NE(area, nullptr);
            const QString path = rig.dir.filePath(QStringLiteral("p.ZQ"));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            const QByteArray saved = FileBytes(path);
            const QByteArray record = RecordOf(*kind, *area);
            rig.view->Modified = false;
            rig.view->RepaintCanvasNow();
            const QImage shown = rig.view->CanvasSurface().Image().copy();
            const std::size_t said = rig.dialogs.shown.size();

            HeldEditProgress progress;
            const test::BusyScope busy(&progress);
            test::WorkGate gate;
            bool heldAsItWas = true;
            progress.cancelWhen = [&] {
                if (gate.Waiting() == 0)
                    return false;
                heldAsItWas = heldAsItWas && RecordOf(*kind, *area) == record;
                return true;
            };
            std::unique_ptr<CControlWindow> copy = kind->clone(*area);
            (field == 3 ? copy->Width : copy->Height) += 16;
            rig.view->OnAreaPaneChange(kind->paneMessage, kind->paneNameCode + field, *copy);

            EXPECT_EQ(gate.Arrived(), 1);
            EXPECT_GT(progress.answers, 0);
            EXPECT_TRUE(heldAsItWas);
            EXPECT_EQ(progress.begun, QStringList{UiTexts().Format(msg::ChangingArea, {area->Name})});
            EXPECT_EQ(RecordOf(*kind, *area), record);
            EXPECT_FALSE(rig.view->Modified);
            EXPECT_EQ(rig.dialogs.shown.size(), said);
            rig.view->RepaintCanvasNow();
            EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            EXPECT_EQ(FileBytes(path), saved);
            ++kinds;
        }
    }
    EXPECT_GE(kinds, 2 * 9);
}

// An edit whose work fails on its thread (memory it could not have) leaves the area as
// it was: what the work half made is not taken as made, whether the failure is told
// or goes on up.
TEST(PaneWork, AnEditWhoseWorkFailsLeavesTheAreaAsItWas)
{
    const AreaKind* kind = AreaKindOf(KindCaption);
    ASSERT_NE(kind, nullptr);
    for (const int field : {3, 4}) {
        SCOPED_TRACE(field == 3 ? "width" : "height");
        ViewRig rig(256, 128);
        CControlWindow* area = DrawnAreaOfKind(rig, KindCaption);
        ASSERT_NE(area, nullptr);
        const QString path = rig.dir.filePath(QStringLiteral("p.ZQ"));
        ASSERT_TRUE(rig.view->SaveProjectTo(path));
        const QByteArray saved = FileBytes(path);
        const QByteArray record = RecordOf(*kind, *area);
        rig.view->Modified = false;

        test::WorkGate gate;
        gate.FailWith(std::make_exception_ptr(std::bad_alloc()));
        gate.Open();
        std::unique_ptr<CControlWindow> copy = kind->clone(*area);
        (field == 3 ? copy->Width : copy->Height) += 16;
        try {
            rig.view->OnAreaPaneChange(kind->paneMessage, kind->paneNameCode + field, *copy);
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(gate.Arrived(), 1);
        EXPECT_EQ(RecordOf(*kind, *area), record);
        EXPECT_FALSE(rig.view->Modified);
        ASSERT_TRUE(rig.view->SaveProjectTo(path));
        EXPECT_EQ(FileBytes(path), saved);
    }
}

// Changes the pane sends while an edit's work runs wait for it: each is taken after
// it, in the order sent, each on what the one before left.
TEST(PaneWork, ChangesSentWhileAnEditWorksFollowItInOrder)
{
    ViewRig rig(256, 128);
    CControlWindow* area = DrawnAreaOfKind(rig, KindCaption);
    ASSERT_NE(area, nullptr);
    const AreaKind& kind = *AreaKindOf(KindCaption);
    const int width = area->Width;
    const int height = area->Height;

    HeldEditProgress progress;
    const test::BusyScope busy(&progress);
    test::WorkGate gate;
    // What the pane shows as each key is typed: the width of the first key, then the
    // height, then the width again.
    std::unique_ptr<CControlWindow> heightKey = kind.clone(*area);
    heightKey->Width = width + 16;
    heightKey->Height = height + 8;
    std::unique_ptr<CControlWindow> widthKey = kind.clone(*heightKey);
    widthKey->Width = width + 32;
    bool sent = false;
    int widthWhileHeld = 0;
    progress.look = [&] {
        if (sent || gate.Waiting() == 0)
            return;
        sent = true;
        // The first work goes on, but its edit is not over until the window's thread
        // has taken it.
        gate.Open();
        rig.view->OnAreaPaneChange(kind.paneMessage, kind.paneNameCode + 4, *heightKey);
        rig.view->OnAreaPaneChange(kind.paneMessage, kind.paneNameCode + 3, *widthKey);
        widthWhileHeld = area->Width;
    };
    SendPaneChange(*rig.view, *area, kind.paneNameCode + 3, [&](CControlWindow& c) { c.Width = width + 16; });
    ASSERT_TRUE(sent);
    EXPECT_EQ(widthWhileHeld, width);
    EXPECT_EQ(gate.Arrived(), 3);
    EXPECT_EQ(area->Width, width + 32);
    EXPECT_EQ(area->Height, height + 8);
    EXPECT_TRUE(rig.view->Modified);
}

// An animation's chosen file is read by other work: the window answers meanwhile, the
// area is as it was until the edit ends, and a Cancel there keeps it so. The file is
// changed while the read is held: what the area takes is what was read after.
TEST(PaneWork, AnAnimationsChosenFileIsReadByOtherWork)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "let go");
        ViewRig rig(256, 128);
        CControlWindow* added = rig.view->AddAreaOfKind(KindFlash);
        ASSERT_NE(added, nullptr);
        const QString key = added->Key;
        const AreaKind& kind = *AreaKindOf(KindFlash);
        const QString gif = rig.dir.filePath(QStringLiteral("chosen.gif"));
        const auto write = [&gif](int frames) {
            QFile out(gif);
            return out.open(QIODevice::WriteOnly) && out.write(flashkit::Columns(frames, 16, 8)) > 0;
        };
        ASSERT_TRUE(write(6));
        const QByteArray record = RecordOf(kind, *added);
        rig.view->Modified = false;

        HeldEditProgress progress;
        const test::BusyScope busy(&progress);
        test::WorkGate gate;
        int heldAt = 0;
        bool heldAsItWas = false;
        bool rewritten = false;
        progress.cancelWhen = [&] {
            if (gate.Waiting() == 0)
                return false;
            if (heldAt == 0) {
                heldAt = gate.Arrived();
                heldAsItWas = RecordOf(kind, *rig.view->FindArea(key)) == record;
                rewritten = write(4);
            }
            if (!cancel)
                gate.Open();
            return cancel;
        };
        SendPaneChange(*rig.view, *added, 2530,
                       [&](CControlWindow& c) { dynamic_cast<CFlashCrol&>(c).FileName = gif; });

        EXPECT_EQ(heldAt, 1);
        EXPECT_TRUE(heldAsItWas);
        EXPECT_TRUE(rewritten);
        EXPECT_GT(progress.answers, 0);
        auto* area = dynamic_cast<CFlashCrol*>(rig.view->FindArea(key));
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(progress.begun.contains(UiTexts().Format(msg::ChangingArea, {area->Name})));
        if (cancel) {
            EXPECT_EQ(gate.Arrived(), 1);
            EXPECT_EQ(RecordOf(kind, *area), record);
            EXPECT_FALSE(rig.view->Modified);
        } else {
            // The read, then what the edit makes of it.
            EXPECT_GE(gate.Arrived(), 2);
            EXPECT_EQ(area->FileName, gif);
            EXPECT_EQ(area->TotalFrames, 4);
            EXPECT_TRUE(rig.view->Modified);
        }
    }
}

// A pipe, a socket, a folder or a device chosen as an animation's GIF is refused at
// once, named (a pipe held the edit's work in its open for good, Cancel and all): the
// area keeps its file and frames.
TEST(PaneWork, AnAnimationsFileThatIsNoRegularFileIsRefusedAtOnce)
{
    ViewRig rig(256, 128);
    CControlWindow* added = rig.view->AddAreaOfKind(KindFlash);
    ASSERT_NE(added, nullptr);
    const QString key = added->Key;
    const AreaKind& kind = *AreaKindOf(KindFlash);
    const QString gif = rig.dir.filePath(QStringLiteral("chosen.gif"));
    {
        QFile out(gif);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(flashkit::Columns(6, 16, 8));
    }
    SendPaneChange(*rig.view, *added, 2530, [&](CControlWindow& c) { dynamic_cast<CFlashCrol&>(c).FileName = gif; });
    auto* area = dynamic_cast<CFlashCrol*>(rig.view->FindArea(key));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->TotalFrames, 6);
    const QByteArray record = RecordOf(kind, *area);
    const test::SpecialFiles special(QStringLiteral("animation.gif"));
    for (const auto& entry : special.Entries()) {
        SCOPED_TRACE(entry.what);
        rig.view->Modified = false;
        rig.dialogs.shown.clear();
        SendPaneChange(*rig.view, *area, 2530,
                       [&](CControlWindow& c) { dynamic_cast<CFlashCrol&>(c).FileName = entry.path; });
        area = dynamic_cast<CFlashCrol*>(rig.view->FindArea(key));
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, OpenFailedText(entry.path));
        EXPECT_EQ(RecordOf(kind, *area), record);
        EXPECT_EQ(area->FrameCount(), 6);
        EXPECT_FALSE(rig.view->Modified);
    }
    EXPECT_EQ(special.Released(), 0);
}

// A key in the name or the place of a kind that has no look to make ahead hands no work
// over: nothing of its content changes, and the change is taken at once. The width
// key of the same area still goes by other work.
TEST(PaneWork, ANameOrPlaceKeyOfAKindWithoutALookHandsNoWorkOver)
{
    int kinds = 0;
    for (const AreaKind* kind : AreaKinds()) {
        if (!kind->Built() || !kind->clone || kind->paneNameCode == 0 || (kind->flags & AreaKind::BorderItem))
            continue;
        SCOPED_TRACE(kind->word);
        ViewRig rig(256, 128);
        CControlWindow* area = rig.view->AddAreaOfKind(kind->slot);
        ASSERT_NE(area, nullptr);
        if (area->PreparesLook())
            continue;
        const int x = area->ProgramPos.x();
        test::WorkGate gate;
        gate.Open();
        SendPaneChange(*rig.view, *area, kind->paneNameCode, [](CControlWindow& c) { c.Name = QStringLiteral("n"); });
        SendPaneChange(*rig.view, *area, kind->paneNameCode + 1, [](CControlWindow& c) { c.ProgramPos.rx() += 8; });
        EXPECT_EQ(gate.Arrived(), 0);
        EXPECT_EQ(area->Name, QStringLiteral("n"));
        EXPECT_EQ(area->ProgramPos.x(), x + 8);
        SendPaneChange(*rig.view, *area, kind->paneNameCode + 3, [](CControlWindow& c) { c.Width += 8; });
        EXPECT_EQ(gate.Arrived(), 1);
        ++kinds;
    }
    EXPECT_GE(kinds, 3);
}

// A key that leaves what a date area shows (its name, its place, the time difference,
// an element switched off) hands no work over: the window does not wait for another
// thread to find nothing to make. One that changes what it shows makes its drawing by
// other work.
TEST(PaneWork, AKeyThatLeavesWhatADateShowsHandsNoWorkOver)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    struct Case {
        const char* name;
        int code;
        std::function<void(CDateCrol&)> set;
        int works;
    };
    const Case cases[] = {
        {"name", 2425, [](CDateCrol& d) { d.Name = QStringLiteral("n"); }, 0},
        {"x", 2426, [](CDateCrol& d) { d.ProgramPos.rx() += 8; }, 0},
        {"y", 2427, [](CDateCrol& d) { d.ProgramPos.ry() += 8; }, 0},
        {"time difference", 2438, [](CDateCrol& d) { d.TimeDiffHours = 3; }, 0},
        {"format of the time not shown", 2442, [](CDateCrol& d) { d.TimeFormat = 1; }, 0},
        {"colour of the date", 2443, [](CDateCrol& d) { d.DateColour = 65280; }, 1},
        {"fixed text", 2436, [](CDateCrol& d) { d.Text = QStringLiteral("A"); }, 1},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ViewRig rig(512, 256);
        auto* date = static_cast<CDateCrol*>(DrawnAreaOfKind(rig, KindDate));
        ASSERT_NE(date, nullptr);
        rig.view->Modified = false;
        test::WorkGate gate;
        gate.Open();
        SendPaneChange(*rig.view, *date, one.code, [&](CControlWindow& c) { one.set(static_cast<CDateCrol&>(c)); });
        EXPECT_EQ(gate.Arrived(), one.works);
        EXPECT_TRUE(rig.view->Modified);
        const QImage shown = rig.view->CanvasSurface().Image().copy();
        date->ReleasePages();
        rig.view->RepaintCanvasNow();
        Select(*date);
        EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
    }
}

// An area left out that an edit of another lets fit again is made whole by other
// work, the window answering: it holds nothing while the work is held, and comes back
// with its pages once the work has ended.
TEST(PaneWork, ALeftOutAreaComesBackByOtherWork)
{
    ViewRig rig(2048, 1024);
    CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
    ASSERT_NE(text, nullptr);
    PaneSize(*rig.view, *text, 512, 256);
    auto* caption = static_cast<CCaptionCrol*>(rig.view->AddAreaOfKind(KindCaption));
    ASSERT_NE(caption, nullptr);
    PaneSize(*rig.view, *caption, 512, 128);
    const auto drawnPages = [&] {
        int n = 0;
        for (const PINGDATA& page : *caption->Pages())
            n += page.PageBitmap != nullptr;
        return n;
    };
    ASSERT_GT(drawnPages(), 0);
    const test::ProjectBudgetScope budget(CostOf(ProjectModel::AreaCostOf(*text)) +
                                          CostOf(ProjectModel::AreaCostOf(*caption)) - 1);
    SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode,
                   [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
    ASSERT_TRUE(caption->CostLeftOut);
    ASSERT_EQ(drawnPages(), 0);

    HeldEditProgress progress;
    const test::BusyScope busy(&progress);
    const QString comesBack = UiTexts().Format(msg::ChangingArea, {caption->Name});
    test::WorkGate gate([&](const QString& what) { return what == comesBack; });
    bool heldAsItWas = true;
    int lets = 0;
    progress.look = [&] {
        if (gate.Waiting() == 0 || lets == gate.Arrived())
            return;
        heldAsItWas = heldAsItWas && caption->CostLeftOut && drawnPages() == 0;
        ++lets;
        gate.Let();
    };
    SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode + 4,
                   [](CControlWindow& c) { c.Height = 128; });
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_TRUE(heldAsItWas);
    EXPECT_TRUE(progress.begun.contains(comesBack));
    EXPECT_FALSE(caption->CostLeftOut);
    EXPECT_GT(drawnPages(), 0);
}

// A change of what an area shows (a dial's marks, a caption's character height, a
// static text's text) draws the new content by other work: the window's thread draws
// none of it, and the canvas shows what a drawing of the area made afresh shows.
TEST(PaneWork, ALookChangeDrawsTheContentByOtherWork)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    struct Case {
        int kind;
        int code;
        std::function<void(CControlWindow&)> set;
    };
    const Case cases[] = {
        {KindDial, 3330, [](CControlWindow& c) { static_cast<CDialCrol&>(c).QuarterMarkRadius += 3; }},
        {KindDial, 3334, [](CControlWindow& c) { static_cast<CDialCrol&>(c).HourHandWidth += 2; }},
        {KindCaption, 2242, [](CControlWindow& c) { static_cast<CCaptionCrol&>(c).CharHeight += 6; }},
        {KindStaticText, 2835,
         [](CControlWindow& c) { static_cast<CStaticTextCrol&>(c).Text = QStringLiteral("Open 9-5"); }},
        // The clock kinds at the size they drew last, into memory of their own.
        {KindDate, 2443, [](CControlWindow& c) { static_cast<CDateCrol&>(c).DateColour = 0x00ff00; }},
        {KindCipherTime, 2338, [](CControlWindow& c) { static_cast<CCipherTimeCrol&>(c).DigitColor = 0x00ff00; }},
        {KindTemperature, 2938, [](CControlWindow& c) { static_cast<CZqCrol&>(c).DigitColor = 0x00ff00; }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << AreaKindOf(one.kind)->word << " " << one.code);
        ViewRig rig(256, 128);
        CControlWindow* area = rig.view->AddAreaOfKind(one.kind);
        ASSERT_NE(area, nullptr);
        PaneSize(*rig.view, *area, 192, 96);
        rig.view->RepaintCanvasNow();
        const QImage before = rig.view->CanvasSurface().Image().copy();

        const int drawnHere = ContentDrawingsOnThisThread();
        SendPaneChange(*rig.view, *area, one.code, one.set);
        EXPECT_EQ(ContentDrawingsOnThisThread() - drawnHere, 0);
        EXPECT_TRUE(rig.view->Modified);

        rig.view->RepaintCanvasNow();
        const QImage shown = rig.view->CanvasSurface().Image().copy();
        EXPECT_NE(shown, before);
        area->ReleasePages();
        rig.view->RepaintCanvasNow();
        EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
    }
}

// A width or height key of a dial or a caption makes the area's new look by other work,
// the memory of its canvas drawing at the new size too: the window's thread draws into
// memory in use. What the key shows is what a drawing made afresh shows.
TEST(PaneWork, ASizeKeyMakesTheDrawingAndItsMemoryByOtherWork)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    struct Case {
        int kind;
        int field; // past the name's code: 3 width, 4 height
        int value;
    };
    // Large enough for drawings in memory of their own.
    const Case cases[] = {
        {KindDial, 3, 360},
        {KindDial, 4, 200},
        {KindCaption, 3, 400},
        {KindCaption, 4, 180},
        {KindDate, 3, 400},
        {KindCipherTime, 4, 180},
        {KindTemperature, 3, 400},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << AreaKindOf(one.kind)->word << " " << one.field << " " << one.value);
        ViewRig rig(512, 256);
        CControlWindow* area = DrawnAreaOfKind(rig, one.kind);
        ASSERT_NE(area, nullptr);
        const QImage before = rig.view->CanvasSurface().Image().copy();

        const int drawnHere = ContentDrawingsOnThisThread();
        const int madeHere = DrawingMemoryMadeOnThisThread();
        const int code = AreaKindOf(one.kind)->paneNameCode + one.field;
        SendPaneChange(*rig.view, *area, code, [&](CControlWindow& c) {
            (one.field == 3 ? c.Width : c.Height) = one.value;
        });
        EXPECT_EQ(one.field == 3 ? area->Width : area->Height, one.value);
        EXPECT_EQ(ContentDrawingsOnThisThread() - drawnHere, 0);
        EXPECT_EQ(DrawingMemoryMadeOnThisThread() - madeHere, 0);
        const QImage shown = rig.view->CanvasSurface().Image().copy();
        EXPECT_NE(shown, before);

        area->ReleasePages();
        rig.view->RepaintCanvasNow();
        Select(*area);
        EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
    }
}

// Every repaint of the canvas draws each area: a clock area whose look, size and
// moment are those of its last drawing puts that drawing on the canvas again, and a
// key that changes none of them (the name, the place) draws nothing either.
TEST(PaneWork, AClockAreaShowingTheSameDrawsItOnce)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    for (const int kind : {KindDate, KindDial, KindCipherTime, KindTemperature}) {
        SCOPED_TRACE(AreaKindOf(kind)->word);
        ViewRig rig(512, 256);
        CControlWindow* area = DrawnAreaOfKind(rig, kind);
        ASSERT_NE(area, nullptr);
        const QImage shown = rig.view->CanvasSurface().Image().copy();

        const int drawnHere = ContentDrawingsOnThisThread();
        const int code = AreaKindOf(kind)->paneNameCode;
        SendPaneChange(*rig.view, *area, code, [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
        EXPECT_EQ(area->Name, QStringLiteral("renamed"));
        rig.view->RepaintCanvasNow();
        EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
        SendPaneChange(*rig.view, *area, code + 1, [](CControlWindow& c) { c.ProgramPos.rx() += 8; });
        rig.view->RepaintCanvasNow();
        EXPECT_EQ(ContentDrawingsOnThisThread() - drawnHere, 0);
        EXPECT_NE(rig.view->CanvasSurface().Image(), shown);
    }
}

// Once drawn, a clock or static text area covers its inner box by itself: the canvas
// and the program's background are not filled under it first, and what it draws over
// anything left there is what it draws over a box filled black. With its look changed
// and not drawn yet, or its pages let go, the box is filled first again.
TEST(PaneWork, ADrawnAreaCoversItsBoxWithNothingFilledUnderIt)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    for (const int kind : {KindDate, KindCipherTime, KindTemperature, KindStaticText}) {
        SCOPED_TRACE(AreaKindOf(kind)->word);
        ViewRig rig(512, 256);
        CControlWindow* area = DrawnAreaOfKind(rig, kind);
        ASSERT_NE(area, nullptr);
        const QRect box(area->ScreenPos, QSize(area->Width, area->Height));
        const auto drawnOverWhite = [&] {
            Painter(rig.view->CanvasSurface())
                .FillRect({box.left(), box.top(), box.left() + box.width(), box.top() + box.height()},
                          RGBColor(255, 255, 255));
            Redraw(*area);
            return rig.view->CanvasSurface().Image().copy(box);
        };
        EXPECT_TRUE(area->DrawCoversBox());
        const QImage covered = drawnOverWhite();
        area->ReleasePages();
        EXPECT_FALSE(area->DrawCoversBox());
        EXPECT_EQ(drawnOverWhite(), covered);
    }
    ViewRig rig(512, 256);
    auto* text = static_cast<CStaticTextCrol*>(rig.view->AddAreaOfKind(KindStaticText));
    ASSERT_NE(text, nullptr);
    rig.view->RepaintCanvasNow();
    text->Text = QStringLiteral("Open 9-5");
    EXPECT_FALSE(text->DrawCoversBox());
    // A date's drawing grows from its box with its elements: one too large to draw
    // draws nothing, so its box is filled.
    auto* date = static_cast<CDateCrol*>(DrawnAreaOfKind(rig, KindDate));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->DrawCoversBox());
    date->DateHeight = 200'000;
    EXPECT_FALSE(date->DrawCoversBox());
}

// A picture-text area covers its box whatever its page: the page where it reaches,
// black around it, black without one. The program is not filled under it, and its box
// is not filled before it is drawn: a large table's key wrote the box three times.
TEST(PaneWork, APictureTextAreaCoversItsBoxWithItsPageAndBlack)
{
    struct Case {
        const char* name;
        QSize page; // empty: no item
    };
    const Case cases[] = {
        {"no item", {}},
        {"a page smaller than the box", {200, 100}},
        {"a page larger than the box", {400, 300}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ViewRig rig(512, 256);
        auto* photo = static_cast<CPhotoCrol*>(DrawnAreaOfKind(rig, KindPhoto));
        ASSERT_NE(photo, nullptr);
        if (!one.page.isEmpty()) {
            auto item = std::make_unique<CPhotopicCrol>();
            item->ItemName = QStringLiteral("图像1");
            PINGDATA page = item->PageRecord();
            page.Width = one.page.width();
            page.Height = one.page.height();
            page.PageBitmap = std::make_shared<Bitmap>(one.page.width(), one.page.height(), 0x00FF00);
            item->SetPage(page);
            photo->PlayOrder.append(item->ItemName);
            photo->PictureItems.push_back(std::move(item));
            photo->CurrentItemName = QStringLiteral("图像1");
        }
        EXPECT_TRUE(photo->DrawCoversBox());
        const QRect box(photo->ScreenPos, QSize(photo->Width, photo->Height));
        const auto drawnOver = [&](ColorRef under) {
            Painter(rig.view->CanvasSurface())
                .FillRect({box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}, under);
            Redraw(*photo);
            return rig.view->CanvasSurface().Image().copy(box);
        };
        const QImage shown = drawnOver(RGBColor(255, 255, 255));
        EXPECT_EQ(drawnOver(0), shown);
        const QSize reach = one.page.boundedTo(box.size());
        EXPECT_EQ(shown.pixel(0, 0), reach.isEmpty() ? qRgb(0, 0, 0) : qRgb(0, 255, 0));
        EXPECT_EQ(shown.pixel(box.width() - 1, box.height() - 1),
                  reach == box.size() ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
        // The repaint draws it whole over the program's background it leaves unfilled.
        rig.view->RepaintCanvasNow();
        EXPECT_EQ(rig.view->CanvasSurface().Image().copy(box), shown);
    }
}

// A key that repaints the canvas draws the area its pane shows once, framed on top as
// a selection in the tree shows it: under an area drawn after it too, the repaint
// leaves it for the frame's draw (a large area under others was drawn twice a key).
TEST(PaneWork, AKeyThatRepaintsDrawsTheShownAreaOnce)
{
    struct Case {
        const char* name;
        bool other;       // a second area, drawn after the one edited
        QPoint otherAt;   // where it lies in the program
    };
    const Case cases[] = {
        {"alone", false, {}},
        {"beside another", true, {120, 64}},
        {"under another", true, {20, 8}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ViewRig rig(256, 128);
        TestArea* area = rig.Add();
        ASSERT_NE(area, nullptr);
        if (one.other) {
            TestArea* other = rig.Add();
            ASSERT_NE(other, nullptr);
            other->ink = 0x654321;
            other->ProgramPos = one.otherAt;
            other->UpdatePosition();
        }
        rig.view->RepaintCanvasNow();

        const AreaKind* kind = AreaKindOf(KindStaticText);
        TestArea copy(*area);
        copy.ProgramPos.setX(area->ProgramPos.x() + 10);
        const int drawn = area->draws;
        rig.view->OnAreaPaneChange(kind->paneMessage, kind->paneNameCode + 1, copy);
        EXPECT_EQ(area->ProgramPos.x(), copy.ProgramPos.x());
        EXPECT_EQ(area->draws - drawn, 1);
        EXPECT_EQ(rig.view->FramedAreaKey, area->Key);
        const QImage shown = rig.view->CanvasSurface().Image().copy();

        rig.view->RepaintCanvasNow();
        Select(*area);
        EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
    }
}

} // namespace

namespace {

// A click on the area's node in the tree, as the tree reports it.
void ChooseInTree(CKORVAView& view, const CControlWindow& area)
{
    TREEITEM record;
    record.Level = QStringLiteral("three");
    record.Key = area.Key;
    record.ProgramText = area.ProgramKey;
    record.Text = area.Name;
    view.OnSelectItem(0, record);
}

// What the pane sends back when it loads an area: each field as it stands.
void EchoPane(CKORVAView& view, CControlWindow& area)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    for (const int code : {kind->paneNameCode, kind->paneNameCode + 1, kind->paneNameCode + 2,
                           kind->paneNameCode + 3, kind->paneNameCode + 4, kind->paneBorderCode + 3})
        SendPaneChange(view, area, code, [](CControlWindow&) {});
}

} // namespace

// A selection in the tree puts the chosen area on the canvas once, framed on top of
// the one it lies under. The pane, loading the area, sends back what it shows: those
// echoes draw nothing again unless something was drawn over the area since; sent
// apart from a load, each draws the area as any code does.
TEST(PaneWork, ASelectionDrawsTheChosenAreaOnce)
{
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1'700'000'000'000, QTimeZone::utc()));
    struct Case {
        const char* name;
        bool echoesInTheLoad;
        bool drawnOver; // another area drawn over the chosen one before the echoes
        int echoDraws;
    };
    const Case cases[] = {{"echoes of the pane's load", true, false, 0},
                          {"echoes of the pane's load after a drawing over it", true, true, 1},
                          {"echoes sent apart from a load", false, false, 6}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ViewRig rig(256, 128);
        CControlWindow* dial = rig.view->AddAreaOfKind(KindDial);
        ASSERT_NE(dial, nullptr);
        PaneSize(*rig.view, *dial, 160, 96);
        CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(text, nullptr);
        PaneSize(*rig.view, *text, 128, 64);
        // The text lies over the dial's lower right.
        SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode + 1,
                       [](CControlWindow& c) { c.ProgramPos.setX(96); });
        SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode + 2,
                       [](CControlWindow& c) { c.ProgramPos.setY(48); });
        // What a repaint and the dial drawn framed over it show. The surface is read
        // as the canvas window reads it, not taken for drawing.
        rig.view->RepaintCanvasNow();
        Select(*dial);
        const QImage framed = rig.view->Surface.Image().copy();
        rig.view->RepaintCanvasNow();
        ASSERT_NE(rig.view->Surface.Image(), framed);

        int echoed = -1;
        rig.frame.panes = [&](UINT message, WPARAM wParam, LPARAM lParam) {
            if (!one.echoesInTheLoad || message != UM_SELECTITEM || wParam != 0 ||
                fromLParam<CControlWindow>(lParam) != dial)
                return;
            if (one.drawnOver)
                Redraw(*text);
            echoed = rig.view->AreaDraws;
            EchoPane(*rig.view, *dial);
            echoed = rig.view->AreaDraws - echoed;
        };
        const int before = rig.view->AreaDraws;
        ChooseInTree(*rig.view, *dial);
        rig.frame.panes = nullptr;
        if (!one.echoesInTheLoad) {
            echoed = rig.view->AreaDraws;
            EchoPane(*rig.view, *dial);
            echoed = rig.view->AreaDraws - echoed;
        }
        EXPECT_EQ(rig.view->AreaDraws - before - echoed - (one.drawnOver ? 1 : 0), 2)
            << "the selection draws the text once and the dial once";
        EXPECT_EQ(echoed, one.echoDraws);
        EXPECT_EQ(rig.view->Surface.Image(), framed);
        EXPECT_EQ(rig.view->FramedAreaKey, dial->Key);
    }
}

namespace {

// A border picture of the custom class in the rig's program folder; its stored path.
QString ProgramBorderPicture(const QTemporaryDir& dir, const QString& name, int width, int height, ColorRef colour)
{
    const QString path = dir.filePath(QStringLiteral("config/frame/custom_color/%1.bmp").arg(name));
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WriteBitmapFile(path, Bitmap(width, height, colour)));
    return path;
}

QByteArray ProgramRecordOf(CLEDView& program)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    program.Serialize(ar);
    ar.Close();
    return bytes;
}

// The program pane's border code; a switch then sends its notice, as the pane does.
void SendProgramPaneBorder(CKORVAView& view, CLEDView& program, int code, const std::function<void(CLEDView&)>& set)
{
    CLEDView copy = program;
    set(copy);
    view.OnProgramPaneChange(code, copy);
    if (code != 3133)
        return;
    FRAMENOTICE notice;
    notice.Picture = copy.BorderOn ? copy.BorderPictureName : NoBorderPicture();
    notice.OwnerKey = program.Key;
    notice.Level = 0;
    notice.OwnerName = program.Name;
    notice.ProgramKey = program.Key;
    view.OnFrameNotice(notice);
}

} // namespace

// A program pane's border edit makes the border's pictures by other work: the window
// answers while it is held and the program is as before; Cancel there leaves the
// program, its window list, the canvas and the save as they were; let go, the program
// takes the border.
TEST(PaneWork, AProgramBorderIsMadeByOtherWorkAndCancelLeavesTheProgram)
{
    struct Case {
        const char* name;
        int code;
        bool onBefore;
        std::function<void(CLEDView&, const QString& other)> set;
    };
    const auto usePicture = [](CLEDView& c, const QString& path) {
        c.BorderPicturePath = path;
        c.BorderPictureName = QFileInfo(path).baseName();
        c.BorderColourClass = QStringLiteral("custom_color");
    };
    const Case cases[] = {
        {"switched on", 3133, false,
         [&](CLEDView& c, const QString& other) {
             c.BorderOn = true;
             usePicture(c, other);
         }},
        {"another picture", 3134, true, [&](CLEDView& c, const QString& other) { usePicture(c, other); }},
        {"its colour", 3136, true, [](CLEDView& c, const QString&) { c.BorderColour = 0x00FF00; }},
        {"its effect", 3139, true, [](CLEDView& c, const QString&) { c.BorderEffect = 3; }},
    };
    for (const Case& one : cases)
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << one.name << (cancel ? ", cancelled" : ", let go"));
            ViewRig rig(256, 128);
            const QString first = ProgramBorderPicture(rig.dir, QStringLiteral("first"), 32, 4, 0x0000FF);
            const QString other = ProgramBorderPicture(rig.dir, QStringLiteral("other"), 24, 6, 0x00FF00);
            CLEDView& program = rig.Program();
            if (one.onBefore) {
                SendProgramPaneBorder(*rig.view, program, 3133, [&](CLEDView& c) {
                    c.BorderOn = true;
                    usePicture(c, first);
                });
                ASSERT_GT(program.FrameStepCount(), 0);
            }
            const QString path = rig.dir.filePath(QStringLiteral("p.ZQ"));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            const QByteArray saved = FileBytes(path);
            const QByteArray record = ProgramRecordOf(program);
            const QStringList windows = program.WindowKeys;
            const auto steps = program.CurrentFrameSteps();
            rig.view->Modified = false;
            rig.view->RepaintCanvasNow();
            const QImage shown = rig.view->Surface.Image().copy();

            HeldEditProgress progress;
            const test::BusyScope busy(&progress);
            test::WorkGate gate;
            bool heldAsItWas = true;
            progress.look = [&] {
                if (gate.Waiting() == 0)
                    return;
                heldAsItWas = heldAsItWas && ProgramRecordOf(program) == record &&
                              program.CurrentFrameSteps() == steps;
                if (!cancel)
                    gate.Let();
            };
            progress.cancelWhen = [&] { return cancel && gate.Waiting() > 0; };
            SendProgramPaneBorder(*rig.view, program, one.code, [&](CLEDView& c) { one.set(c, other); });
            SetBusyProgress(nullptr);

            EXPECT_EQ(gate.Arrived(), 1);
            EXPECT_GT(progress.answers, 0);
            EXPECT_TRUE(heldAsItWas);
            EXPECT_EQ(progress.begun, QStringList{UiTexts().Format(msg::ChangingArea, {program.Name})});
            if (cancel) {
                EXPECT_EQ(ProgramRecordOf(program), record);
                EXPECT_EQ(program.CurrentFrameSteps(), steps);
                EXPECT_EQ(program.WindowKeys, windows);
                EXPECT_FALSE(rig.view->Modified);
                rig.view->RepaintCanvasNow();
                EXPECT_EQ(rig.view->Surface.Image(), shown);
                ASSERT_TRUE(rig.view->SaveProjectTo(path));
                EXPECT_EQ(FileBytes(path), saved);
            } else {
                EXPECT_NE(ProgramRecordOf(program), record);
                EXPECT_TRUE(program.BorderOn);
                EXPECT_GT(program.FrameStepCount(), 0);
                EXPECT_NE(program.CurrentFrameSteps(), steps);
                EXPECT_TRUE(rig.view->Modified);
            }
        }
}
