/*
 * Drives the shell's custom widgets directly and through simulated input, and checks what each one
 * shows or reports. Colour combo tests fill it, look up colours, compute item colours and paint an
 * item into an image. Slider, control button, tab strip and dock bar tests use QTest mouse events
 * and widget grabs. The project and sensor panes are fed messages through windowProc and read back
 * by control id. Several tests change the shared UiTexts() table, so they call ResetTexts() before
 * they start and again before they end.
 */
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "shell/ledparameterset.h"
#include "shell/controlwindow.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "shell/ui/coolbar.h"
#include "shell/ui/cooltabctrl.h"
#include "content/sensor/ui/humiditypro.h"
#include "shell/ui/widgets/mysliderctrl.h"
#include "content/sensor/ui/noisepro.h"
#include "shell/ui/project.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

TEST(ColorCombo, FillLeavesExactlyTheThreeColoursWithRedSelected)
{
    // The text table is shared by every test, so it is reset first; the expected item names come
    // from it.
    ResetTexts();
    CColorSelectComboBox combo;
    // Items already in the list, one of them carrying the same colour as the first filled entry,
    // show that filling replaces the list rather than adding to it or skipping duplicates.
    combo.addItem(QStringLiteral("other"), QVariant::fromValue(qint64(12345)));
    combo.addItem(QStringLiteral("red again"), QVariant::fromValue(qint64(255)));
    FillColorCombo(combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    const std::pair<int, qint64> expected[] = {{28, 255}, {29, 65280}, {30, 65535}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(combo.itemText(i), UiTexts().Text(expected[i].first));
        EXPECT_EQ(combo.ItemColour(i), expected[i].second);
    }
    EXPECT_TRUE(combo.SelectColour(65535));
    EXPECT_EQ(combo.currentIndex(), 2);
    // SelectColour returns false and leaves the selection alone when no item carries the colour.
    EXPECT_FALSE(combo.SelectColour(1));
}

TEST(ColorCombo, FocusedItemTextIsTheInverseOfTheWindowText)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::black);
    // The two trailing flags are passed as true here and as false further down; with true, the
    // text is each channel of WindowText subtracted from 255.
    auto c = CColorSelectComboBox::ColoursFor(palette, 255, true, true);
    EXPECT_EQ(c.text, QColor(255, 255, 255));
    EXPECT_EQ(c.background, palette.color(QPalette::Highlight));
    EXPECT_EQ(c.swatch, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    c = CColorSelectComboBox::ColoursFor(palette, 65280, true, true);
    // Window text (0, 0, 128) inverts channel by channel to (255 - 0, 255 - 0, 255 - 128) = (255,
    // 255, 127).
    EXPECT_EQ(c.text, QColor(255, 255, 127));
    c = CColorSelectComboBox::ColoursFor(palette, 65280, false, false);
    EXPECT_EQ(c.text, c.swatch); // disabled: both in the inactive caption-text colour
    // With both flags false the swatch no longer shows the item's own colour.
    EXPECT_NE(c.swatch, QColor(0, 255, 0));
}

TEST(ColorCombo, DrawsASwatchThenTheName)
{
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        CColorSelectComboBox::DrawItem(p, image.rect(), QStringLiteral("绿色"), 65280, palette, false, true);
    }
    // The swatch is painted at the left of the rect, and x = 35 is still background, so the name
    // starts further right.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(35, 10), QColor(Qt::white));
}

TEST(BrightnessSlider, BandRedFallsBy18AndWraps)
{
    // The table is consistent with red = (255 - 18 * position) mod 256: position 14 gives 255 -
    // 252 = 3, and position 15 gives -15 + 256 = 241.
    const std::pair<int, int> table[] = {{0, 255}, {1, 237}, {14, 3}, {15, 241}, {16, 223}};
    for (const auto& [position, red] : table)
        EXPECT_EQ(CMySliderCtrl::BandRed(position), red) << position;
}

TEST(BrightnessSlider, OkAreaReportsToTheViewAndRightClickHides)
{
    RecordingView view;
    QWidget parent;
    CMySliderCtrl slider(&view, &parent);
    slider.setGeometry(0, 0, 200, 60);
    parent.show();
    // On a 200x60 slider, x = 160 to the right edge is inside, x = 159 is outside, and y = 51
    // falls below the area.
    EXPECT_TRUE(slider.InOkArea(QPoint(160, 35)));
    EXPECT_TRUE(slider.InOkArea(QPoint(199, 50)));
    EXPECT_FALSE(slider.InOkArea(QPoint(159, 40)));
    EXPECT_FALSE(slider.InOkArea(QPoint(170, 51)));

    // A left release outside the OK area sends nothing to the view.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_TRUE(view.sent.empty());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(180, 40));
    ASSERT_EQ(view.Of(UM_BRIGHTNESS).size(), 1u);

    // A right press anywhere hides the slider, and the later release in the OK area adds no second
    // UM_BRIGHTNESS.
    QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(50, 10));
    EXPECT_FALSE(slider.isVisible());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(180, 40));
    EXPECT_EQ(view.Of(UM_BRIGHTNESS).size(), 1u);
}

TEST(ControlButton, ShowsHoverAndPressedPictures)
{
    auto solid = [](QColor c) {
        QPixmap p(20, 20);
        p.fill(c);
        return p;
    };
    CControlButton button;
    button.SetBitmaps(solid(Qt::blue), solid(Qt::white), solid(Qt::red), solid(Qt::green));
    button.SetBitmaps(solid(Qt::yellow), solid(Qt::gray), solid(Qt::black), solid(Qt::cyan)); // replaces all
    button.resize(20, 20);
    // With no hover, the second picture given to SetBitmaps is the one shown.
    EXPECT_EQ(button.ShownBitmap().toImage().pixelColor(1, 1), QColor(Qt::gray));

    // Sending the enter event directly sets the hover state without moving a real cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.Hover());
    EXPECT_EQ(button.ShownBitmap().toImage().pixelColor(1, 1), QColor(Qt::yellow));

    button.setDown(true);
    // grab() renders the button, so this checks the painted result: the pressed picture is drawn
    // even while hovered.
    EXPECT_EQ(button.grab().toImage().pixelColor(5, 5), QColor(Qt::black)); // pressed goes over
    button.setDown(false);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.Hover());
    EXPECT_EQ(button.grab().toImage().pixelColor(5, 5), QColor(Qt::gray));
}

TEST(CoolTab, PagesChangeOnlyByNameOrIndex)
{
    QWidget parent;
    CCoolTabCtrl tabs;
    // Tab pages are hidden when added and shown only after UpdateLayout lays out the strip.
    tabs.Create(QRect(0, 0, 400, 200), &parent, 1);
    QWidget a, b, c;
    tabs.AddPage(&a, QStringLiteral("A,"));
    tabs.AddPage(&b, QStringLiteral("B,"));
    tabs.AddPage(&c, QStringLiteral("C,"));
    EXPECT_FALSE(a.isVisibleTo(&tabs)); // hidden until the layout
    tabs.UpdateLayout();
    parent.show();
    EXPECT_EQ(tabs.ActivePage(), 0);
    EXPECT_TRUE(a.isVisible());

    tabs.SetActivePage(QStringLiteral("C,"));
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(a.isVisible());
    // Titles are matched exactly, so an unknown title and one differing only in case leave the
    // active page unchanged.
    tabs.SetActivePage(QStringLiteral("D,"));
    tabs.SetActivePage(QStringLiteral("c,"));
    EXPECT_EQ(tabs.ActivePageTitle(), QStringLiteral("C,"));

    // A click on another tab does not switch pages; only SetActivePage does.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.TabRect(1).center());
    EXPECT_EQ(tabs.ActivePageTitle(), QStringLiteral("C,"));

    tabs.SetActivePage(1);
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(c.isVisible());

    // Tabs at the bottom, of equal width, under a page area framed inside.
    EXPECT_EQ(tabs.TabRect(0).bottom(), 200 - 2);
    // Tabs share the width left after 12 pixels of margin: (400 - 12) / 3 = 129 pixels apart.
    EXPECT_EQ(tabs.TabRect(1).left() - tabs.TabRect(0).left(), (400 - 12) / 3);
    EXPECT_EQ(tabs.PageArea(), QRect(QPoint(4, 4), QPoint(395, 174)));
}

TEST(CoolTab, LongTitlesInANarrowStripAreShortened)
{
    QWidget parent;
    CCoolTabCtrl tabs;
    tabs.Create(QRect(0, 0, 300, 100), &parent, 1);
    std::vector<std::unique_ptr<QWidget>> pages;
    // Thirteen titles in a 300-pixel strip leave too little room per tab for the first title in
    // full.
    for (const char* name : {"StaticText,", "Moving,", "Caption,", "Photo,", "Flash,", "Date,", "Dial,", "CipherTime,",
                             "Temperature,", "Humidity,", "Noise,", "LED,", "Project,"}) {
        pages.push_back(std::make_unique<QWidget>());
        tabs.AddPage(pages.back().get(), QString::fromLatin1(name));
    }
    tabs.UpdateLayout();
    const QString shown = tabs.ShownTitle(0);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
    // The shortened title, with its "..." removed, must be a leading part of the full title.
    EXPECT_TRUE(QStringLiteral("StaticText,").startsWith(shown.chopped(3)));
}

TEST(CoolTab, ShorteningNeverCutsAChineseCharacter)
{
    QWidget parent;
    CCoolTabCtrl tabs;
    // A 60-pixel strip forces even a single Chinese title to be cut; the prefix check passes only
    // if whole characters are kept.
    tabs.Create(QRect(0, 0, 60, 60), &parent, 1);
    QWidget page;
    tabs.AddPage(&page, QStringLiteral("静态文本属性页面"));
    tabs.UpdateLayout();
    const QString shown = tabs.ShownTitle(0);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(QStringLiteral("静态文本属性页面").startsWith(shown.chopped(3)));
}

TEST(CoolBar, CloseButtonHidesTheBar)
{
    QMainWindow frame;
    CCoolBar bar;
    // The bar is created with a caption title, its parent frame, a size, a flag and an id.
    bar.Create(QStringLiteral("Program"), &frame, QSize(275, 300), true, 511);
    bar.setWidget(new QWidget);
    frame.addDockWidget(Qt::LeftDockWidgetArea, &bar);
    frame.resize(800, 600);
    frame.show();
    EXPECT_FALSE(bar.VerticalCaption());
    EXPECT_EQ(bar.CaptionFace(), QStringLiteral("Tahoma")); // no 宋体 family here
    CCoolBarCaption* caption = bar.Caption();
    const QPoint button = caption->CloseButtonRect().center();
    EXPECT_GT(button.x(), caption->width() / 2); // at the right end of a top band
    QTest::mousePress(caption, Qt::LeftButton, {}, button);
    // The press alone marks the close button as pushed; the bar hides only on the release over the
    // button.
    EXPECT_TRUE(caption->Pushed());
    QTest::mouseRelease(caption, Qt::LeftButton, {}, button);
    EXPECT_FALSE(bar.isVisible());
}

TEST(CoolBar, DockedAlongTheBottomTheCaptionRunsDownTheLeftSide)
{
    QMainWindow frame;
    CCoolBar bar;
    bar.Create(QStringLiteral("Property"), &frame, QSize(500, 380), true, 512);
    bar.setWidget(new QWidget);
    frame.addDockWidget(Qt::BottomDockWidgetArea, &bar);
    frame.resize(800, 600);
    frame.show();
    // Events are processed before checking the caption, so the checks see the bar in its bottom
    // dock position.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.VerticalCaption());
    EXPECT_LT(bar.Caption()->CloseButtonRect().top(), 4); // the top end of a vertical band
}

TEST(ProjectPane, ShowsTheScreenParameters)
{
    ResetTexts();
    CProject pane;
    pane.PlayFile = [] { return QStringLiteral("/home/u/KORVA/KORVA1.ZQ"); };
    CLedParameterSet p;
    p.LedWidth = 512;
    p.LedHeight = 64;
    p.LedType = BarLed;
    p.Color = TwoColor;
    p.Reserved1 = 8;
    p.Reserved2 = 3;
    // The parameter set is passed by address through the message's lparam; it is read during the
    // call.
    pane.windowProc(UM_PROJECTINFO, SELECT_PROJECT, toLParam(&p));
    EXPECT_EQ(pane.Edit(1037)->text(), QStringLiteral("512"));
    EXPECT_EQ(pane.Edit(1048)->text(), QStringLiteral("64"));
    EXPECT_EQ(pane.Edit(1084)->text(), UiTexts().Text(425));
    // Reserved2 is shown as the screen count and Reserved1 as the memory size in MBytes.
    EXPECT_EQ(pane.Edit(1164)->text(), QStringLiteral("3  屏"));
    EXPECT_EQ(pane.Edit(1165)->text(), QStringLiteral("8  MBytes"));
    EXPECT_EQ(pane.Edit(1166)->text(), QStringLiteral("/home/u/KORVA/KORVA1.ZQ"));
    EXPECT_TRUE(pane.Edit(1037)->isReadOnly());

    // Each row is LedType, Color, and the text slot the type field is expected to show.
    const std::tuple<int, int, int> table[] = {{1, 1, 422}, {2, 1, 423}, {1, 2, 424}, {2, 2, 425}};
    for (const auto& [type, colour, slot] : table) {
        p.LedType = type;
        p.Color = colour;
        pane.windowProc(UM_PROJECTINFO, SELECT_PROJECT, toLParam(&p));
        EXPECT_EQ(pane.Edit(1084)->text(), UiTexts().Text(slot));
    }
    p.LedType = 3; // no text for it: the last one stays
    pane.windowProc(UM_PROJECTINFO, SELECT_PROJECT, toLParam(&p));
    EXPECT_EQ(pane.Edit(1084)->text(), UiTexts().Text(425));
}

TEST(ProjectPane, LabelsFollowTheLanguage)
{
    ResetTexts();
    CProject pane;
    EXPECT_EQ(pane.Label(1275)->text(), QStringLiteral("横向点数："));
    UiTexts().SetText(883, QStringLiteral("Play file:"));
    // A UM_LANGUAGE message makes the pane read its labels again, so the text set just before
    // appears.
    pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(pane.Label(1280)->text(), QStringLiteral("Play file:"));
    // The English text set above would otherwise stay in the shared table for later tests.
    ResetTexts();
}

TEST(SensorPanes, LabelsFromTheirSlotsAndEmptyFields)
{
    ResetTexts();
    // Both panes use label id 1183, but each reads a different text slot, so distinct texts tell
    // them apart.
    UiTexts().SetText(690, QStringLiteral("Humidity name"));
    UiTexts().SetText(762, QStringLiteral("Noise name"));
    CHumiditypro humidity;
    CNoisepro noise;
    EXPECT_EQ(humidity.Label(1183)->text(), QStringLiteral("Humidity name"));
    EXPECT_EQ(noise.Label(1183)->text(), QStringLiteral("Noise name"));
    EXPECT_NE(humidity.Control(1067), nullptr);
    // The humidity pane has no control 1047, while the noise pane has one.
    EXPECT_EQ(humidity.Control(1047), nullptr);
    EXPECT_NE(noise.Control(1047), nullptr);
    EXPECT_NE(noise.Control(1070), nullptr);

    CControlWindow area; // whatever the area holds, the fields stay empty
    humidity.windowProc(UM_HUMIDITYPRO, 0, 0);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(humidity.Control(1034))->text().isEmpty());

    UiTexts().SetText(770, QStringLiteral("Text shown"));
    // As with the project pane, a language message rereads label 1232 from the text table.
    noise.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(noise.Label(1232)->text(), QStringLiteral("Text shown"));
    ResetTexts();
}

} // namespace
