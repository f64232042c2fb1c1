// The canvas window driven like a user would: an area added, dragged, resized and
// deleted with the mouse and the Delete key; the tree and the view agree after
// every step, and what the window shows is what the view drew.
#include <functional>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "canvas/ui/canvaswidget.h"
#include "content/areakind.h"
#include "content/text/statictextcrol.h"
#include "canvastestkit.h"
#include "shell/ledview.h"

using namespace korva;
using namespace canvastest;

namespace {

class CanvasDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.view->WindowSize = QSize(); // the canvas window tells its own size
        canvas = std::make_unique<CanvasWidget>(rig.view.get());
        canvas->resize(420, 300);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        rig.view->OnCreate();
        rig.view->RepaintCanvasNow();
    }
    void TearDown() override { canvas.reset(); }

    QWidget* Viewport() const { return canvas->viewport(); }
    void Hover(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &e);
    }
    void DragTo(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &e);
    }
    void Drag(QPoint from, QPoint to)
    {
        Hover(from);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 0; i <= 8; ++i)
            DragTo(from + (to - from) * i / 8);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // What the window shows at a canvas point.
    QRgb Shown(QPoint p) const
    {
        const QImage shot = Viewport()->grab().toImage();
        return shot.pixel(p - QPoint(rig.view->ScrollX, rig.view->ScrollY));
    }
    void ExpectTreeAgrees(const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(ViewItems(*rig.view), TreeItems(rig.frame));
        for (const auto& node : rig.frame.nodes) {
            if (node.level != QLatin1String("three"))
                continue;
            const CControlWindow* area = rig.view->FindArea(node.key);
            ASSERT_TRUE(area);
            // The name, with the size label the tree shows after it.
            EXPECT_TRUE(node.text.startsWith(area->Name)) << node.text.toStdString();
            EXPECT_EQ(node.parentKey, area->ProgramKey);
        }
    }

    ViewRig rig{192, 96};
    std::unique_ptr<CanvasWidget> canvas;
};

TEST_F(CanvasDrive, AddDragResizeDelete)
{
    // Add: at the caret, selected, in the tree under its program.
    rig.view->CaretX = 16;
    rig.view->CaretY = 8;
    TestArea* area = rig.Add();
    ASSERT_TRUE(area);
    const QString key = area->Key;
    ExpectTreeAgrees("added");
    EXPECT_EQ(rig.frame.NodeOf(key)->image, 3);
    EXPECT_EQ(Bitmap::FromQRgb(Shown({30, 20})), ColorRef(0));
    EXPECT_EQ(Bitmap::FromQRgb(Shown({15, 20})), LedYellow);

    // Drag it by (24, 16) from a point inside.
    rig.frame.Clear();
    Drag({40, 20}, {64, 36});
    EXPECT_EQ(area->ProgramPos, QPoint(40, 24));
    EXPECT_EQ(area->ScreenPos, QPoint(40, 24));
    ASSERT_EQ(rig.frame.Count(UM_AREAMOVED), 1);
    EXPECT_EQ(rig.frame.Of(UM_AREAMOVED)[0].item.Key, key);
    ExpectTreeAgrees("dragged");
    EXPECT_EQ(Bitmap::FromQRgb(Shown({50, 30})), ColorRef(0));
    EXPECT_EQ(Bitmap::FromQRgb(Shown({39, 30})), LedYellow);
    EXPECT_NE(Bitmap::FromQRgb(Shown({30, 12})), ColorRef(0)); // the old place is program again

    // Resize by its bottom-right corner: (40, 24) 64 x 32 ends at (104, 56).
    rig.frame.Clear();
    Drag({104, 56}, {120, 64});
    EXPECT_EQ(QSize(area->Width, area->Height), QSize(80, 40));
    EXPECT_EQ(area->ProgramPos, QPoint(40, 24));
    EXPECT_EQ(area->rebuilds, 1);
    EXPECT_EQ(rig.frame.Count(UM_AREAMOVED), 1);
    ExpectTreeAgrees("resized");
    EXPECT_EQ(Bitmap::FromQRgb(Shown({115, 60})), ColorRef(0));
    EXPECT_EQ(Bitmap::FromQRgb(Shown({120, 64})), LedYellow);

    // Delete with the key: the tree confirms and returns the delete record.
    QTest::keyClick(canvas.get(), Qt::Key_Delete);
    EXPECT_EQ(rig.view->FindArea(key), nullptr);
    EXPECT_EQ(rig.Program().WindowCount, 0);
    EXPECT_TRUE(rig.Program().WindowKeys.isEmpty());
    ExpectTreeAgrees("deleted");
    EXPECT_EQ(rig.frame.NodeOf(key), nullptr);
    EXPECT_NE(Bitmap::FromQRgb(Shown({50, 30})), ColorRef(0));
}

TEST_F(CanvasDrive, StaticTextThroughItsMenuCommand)
{
    const AreaKind* ops = AreaKindOf(KindStaticText);
    if (!ops || !ops->addNameSlot)
        GTEST_SKIP() << "the static text kind is not built";
    rig.view->CaretX = 8;
    rig.view->CaretY = 8;
    ASSERT_TRUE(rig.view->OnEditCommand(32873));
    ASSERT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 1);
    CControlWindow* area = rig.view->AreaSlot(KindStaticText).At(0);
    const QString key = area->Key;
    ExpectTreeAgrees("added");
    Drag({20, 20}, {36, 28});
    EXPECT_EQ(area->ProgramPos, QPoint(24, 16));
    ExpectTreeAgrees("dragged");
    // Its right edge: (24, 16) 64 x 32 ends at x 88.
    Drag({88, 30}, {104, 30});
    EXPECT_EQ(area->Width, 80);
    ExpectTreeAgrees("resized");
    QTest::keyClick(canvas.get(), Qt::Key_Delete);
    EXPECT_EQ(rig.view->FindArea(key), nullptr);
    ExpectTreeAgrees("deleted");
}

TEST_F(CanvasDrive, ProgramDragFollowsTheWindowRoom)
{
    TestArea* area = rig.Add();
    rig.view->CaretX = 0;
    rig.view->CaretY = 0;
    // Free program space below the area; the window leaves room to the right.
    const QPoint from(100, 60);
    Hover(from);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 0; i <= 20; ++i)
        DragTo(from + QPoint(4 * i, 2 * i));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(80, 40));
    const QSize window = canvas->size();
    const QPoint expected(std::min(80, window.width() - 192), std::min(40, std::max(0, window.height() - 96)));
    EXPECT_EQ(rig.Program().Origin, expected);
    EXPECT_EQ(area->ScreenPos, expected + area->ProgramPos);
    ExpectTreeAgrees("program dragged");
}

} // namespace

namespace {

// The window the canvas lies in carries the name of the project's file.
// The window shows the canvas drawing wherever it lies and its backdrop only around it.
TEST_F(CanvasDrive, TheBackdropLiesAroundTheDrawingOnly)
{
    const QImage& drawing = rig.view->Surface.Image();
    ASSERT_FALSE(drawing.isNull());
    const QRgb backdrop = canvas->palette().color(QPalette::Mid).rgb();
    rig.view->CaretShown = false; // the caret inverts what lies under it
    const QImage shot = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin(-rig.view->ScrollX, -rig.view->ScrollY);
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint c = QPoint(x, y) - origin;
            const QRgb expected = drawing.rect().contains(c) ? drawing.pixel(c) : backdrop;
            wrong += shot.pixel(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);

    // Until the view draws: the screen black at its size, the backdrop around it.
    rig.view->Surface = Bitmap();
    const QImage bare = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect screen(origin, QSize(rig.view->LedParameters.LedWidth, rig.view->LedParameters.LedHeight));
    ASSERT_TRUE(bare.rect().contains(screen.bottomRight() + QPoint(1, 1)));
    wrong = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            wrong += bare.pixel(x, y) != (screen.contains(x, y) ? qRgb(0, 0, 0) : backdrop);
    EXPECT_EQ(wrong, 0);
}

// A pane's key draws only what the window shows of a screen larger than it: the rest
// is drawn, as a repaint of the whole canvas draws it, once it is scrolled or sized into
// view; a scroll with nothing left undrawn draws nothing.
TEST(CanvasSeenPart, APaneKeyDrawsWhatTheWindowShowsAndTheRestAsItComesIntoView)
{
    struct Case {
        const char* name;
        std::function<void(CanvasWidget&)> reveal;
    };
    const Case cases[] = {
        {"scrolled",
         [](CanvasWidget& c) {
             c.horizontalScrollBar()->setValue(c.horizontalScrollBar()->maximum());
             c.verticalScrollBar()->setValue(c.verticalScrollBar()->maximum());
         }},
        {"sized", [](CanvasWidget& c) { c.resize(c.width() + 300, c.height() + 200); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ViewRig rig(1024, 768);
        rig.view->WindowSize = QSize();
        CanvasWidget canvas(rig.view.get());
        canvas.resize(420, 300);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        rig.view->OnCreate();
        auto* text = static_cast<CStaticTextCrol*>(rig.view->AddAreaOfKind(KindStaticText));
        ASSERT_NE(text, nullptr);
        const AreaKind& kind = *AreaKindOf(KindStaticText);
        const auto key = [&](int code, const std::function<void(CStaticTextCrol&)>& set) {
            std::unique_ptr<CControlWindow> copy = kind.clone(*rig.view->FindArea(text->Key));
            set(static_cast<CStaticTextCrol&>(*copy));
            rig.view->OnAreaPaneChange(kind.paneMessage, code, *copy);
            text = static_cast<CStaticTextCrol*>(rig.view->FindArea(text->Key));
        };
        key(kind.paneNameCode + 3, [](CStaticTextCrol& c) { c.Width = 960; });
        key(kind.paneNameCode + 4, [](CStaticTextCrol& c) { c.Height = 720; });
        rig.view->RepaintKeepingFrame();
        const Rect seen = rig.view->SeenPart();
        ASSERT_LT(seen.right, 960);
        ASSERT_LT(seen.bottom, 720);

        key(2835, [](CStaticTextCrol& c) {
            c.Text = QString(400, QLatin1Char('W'));
            c.TextColor = 65280;
        });
        const QImage keyed = rig.view->Surface.Image().copy();
        one.reveal(canvas);
        QApplication::processEvents();
        const QImage revealed = rig.view->Surface.Image().copy();
        rig.view->RepaintKeepingFrame();
        const QImage whole = rig.view->Surface.Image().copy();
        const QRect shown(seen.left, seen.top, seen.right - seen.left, seen.bottom - seen.top);
        EXPECT_EQ(keyed.copy(shown), whole.copy(shown));
        EXPECT_NE(keyed, whole);
        EXPECT_EQ(revealed, whole);

        const int draws = rig.view->ProgramDraws;
        canvas.horizontalScrollBar()->setValue(0);
        canvas.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        EXPECT_EQ(rig.view->ProgramDraws, draws);
    }
}

TEST(CanvasWindowTitle, FollowsTheProjectFile)
{
    ViewRig rig;
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("KORVA"));
    auto* canvas = new CanvasWidget(rig.view.get(), &frame);
    (void)canvas;
    rig.dialogs.fileAnswers = {rig.dir.filePath(QStringLiteral("shown"))};
    rig.view->OnFileSaveAs();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("shown.ZQ - KORVA"));
}

} // namespace
