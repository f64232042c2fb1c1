// Not a test: renders the date pane with an area loaded and the canvas with two date
// areas, in the three languages, and the dial, countdown and temperature panes and
// areas, into PNG files for looking at.
// Usage: clock_shots <output folder>
#include <QApplication>
#include <QDir>
#include <QImage>

#include "canvas/korvaview.h"
#include "content/textkindtestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/ui/ciphertimepro.h"
#include "content/clock/ui/datepro.h"
#include "content/clock/ui/dialpro.h"
#include "content/clock/ui/temperaturecpro.h"
#include "content/clock/zqcrol.h"
#include "content/sensor/ui/humiditypro.h"
#include "platform/painter.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

// Enlarges by a whole factor with nearest-pixel scaling, so each LED pixel becomes a factor by
// factor block in the PNG.
QImage Scaled(const Bitmap& bitmap, int factor)
{
    return bitmap.Image().scaled(bitmap.Width() * factor, bitmap.Height() * factor, Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
}

void Place(CKORVAView& view, CControlWindow& area, const QString& key, QPoint at, QSize size)
{
    // Every area goes into the view's first program.
    testkit::AttachArea(view, view.ProgramArray.At(0), area, key, at.x(), at.y(), size.width(), size.height());
}

// The built-in texts, or a language file's (1 traditional Chinese, 2 English).
void UseLanguage(const QString& programFolder, int language)
{
    // Texts are reset first, so a language file loads over the built-in texts rather than over the
    // previous language.
    UiTexts().SetBuiltinTexts();
    if (language > 0)
        UiTexts().LoadLanguageFile(programFolder + QStringLiteral("/config/language/")
                                   + QLatin1String(language == 1 ? "TraditionalChinese.inf" : "English.inf"));
}

// A 256 x 128 two-colour screen with one program.
void StartView(CKORVAView& view, const QString& programFolder)
{
    view.SetProgramFolder(programFolder);
    view.WindowSize = QSize(320, 160);
    CLedParameterSet& screen = view.LedParameters;
    screen.LedWidth = 256;
    screen.LedHeight = 128;
    screen.Color = TwoColor;
    // The program is added after the screen's size and colour are set.
    view.OnAddProgram();
}

// A border of the second one-colour picture, two pixels wide.
void SetBorder(CControlWindow& area)
{
    area.BorderColourClass = QStringLiteral("one_color");
    area.BorderPictureName = QStringLiteral("2");
    // With these fields the path is \config\frame\one_color\2.bmp, under the program folder.
    area.BorderPicturePath =
        QStringLiteral("\\config\\frame\\%1\\%2.bmp").arg(area.BorderColourClass, area.BorderPictureName);
    area.BorderWidth = 2;
    area.BorderOn = true;
    // The frame bitmaps are built after every border field is set.
    area.BuildFrameBitmaps();
}

// A pane in a language with an area loaded, shown.
void ShowPane(PaneWindow& pane, int language, UINT message, CControlWindow& area)
{
    // The language message goes in before the area message, so the pane already has its language
    // when it loads the area.
    pane.resize(1200, 210);
    pane.windowProc(UM_LANGUAGE, 0, language);
    // The area goes in by address through the lParam.
    pane.windowProc(message, 0, toLParam(&area));
    pane.show();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Pictures go to the first argument, or to the current folder; mkpath creates the folder when
    // it is missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // The compile-time source folder serves as the program folder, for frame pictures and language
    // files.
    const QString programFolder = QStringLiteral(KORVA_SOURCE_DIR);
    // A fixed clock in the Berlin zone holds every render at one instant, so the shots come out
    // the same on each run.
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1709247599000, QTimeZone("Europe/Berlin")));

    // File-name suffixes indexed by the language number that UseLanguage takes.
    const char* languages[] = {"zh", "zh-tw", "en"};
    for (int language = 0; language < 3; ++language) {
        UseLanguage(programFolder, language);
        const QString suffix = QLatin1String(languages[language]);

        CKORVAView view;
        StartView(view, programFolder);

        CDateCrol line;
        Place(view, line, QStringLiteral("Date,1"), {0, 0}, {256, 32});
        line.TimeShown = 3;
        line.WeekdayShown = 2;
        line.TimeColour = 65280;
        line.WeekdayColour = 65535;
        CDateCrol column;
        Place(view, column, QStringLiteral("Date,2"), {0, 40}, {256, 88});
        // The caption is text 58 of the loaded table, so it changes with the language.
        column.Text = UiTexts().Text(58);
        column.DisplayMode = 1;
        column.Alignment = 2;
        column.DateFormat = 1;
        column.WeekdayShown = 2;
        column.TimeShown = 3;
        column.TimeFormat = 0;
        column.LunarShown = 4;
        column.LunarFormat = 8;
        column.LunarColour = 65535;
        SetBorder(column);

        // The canvas is repainted before the areas draw onto it, and the column's border frame 0
        // is painted last.
        view.RepaintCanvasNow();
        line.Draw();
        column.Draw();
        {
            // The painter is scoped so it ends before the surface is scaled and saved.
            Painter canvas(view.CanvasSurface());
            column.DrawFrameStep(0, canvas);
        }
        Scaled(view.CanvasSurface(), 3).save(out + QStringLiteral("/canvas-%1.png").arg(suffix));

        CDatepro pane(programFolder);
        ShowPane(pane, language, UM_DATEPRO, column);
        // Events are processed so the shown pane is laid out and painted before it is grabbed.
        QApplication::processEvents();
        pane.grab().save(out + QStringLiteral("/pane-%1.png").arg(suffix));
    }

    // The other clock kinds on one canvas, and their panes, in the built-in texts and
    // in English.
    for (int language : {0, 2}) {
        // Only languages 0 and 2 run here, so the suffixes are zh and en.
        UseLanguage(programFolder, language);
        const QString suffix = QLatin1String(languages[language]);
        CKORVAView view;
        StartView(view, programFolder);

        // Six areas tile the 256 x 128 canvas: the dials and the short countdown fill the top rows
        // up to x = 256, the long countdown spans y 72 to 88, and the two temperatures fill y 96
        // to 128.
        CDialCrol dial;
        Place(view, dial, QStringLiteral("Dial,1"), {0, 0}, {68, 68});
        SetBorder(dial);
        dial.HourHandColor = 3;
        dial.MinuteHandColor = 2;
        dial.TextOn = 1;
        dial.Text = QStringLiteral("Berlin");
        dial.TextHeight = 10;
        dial.TextColor = 65280;
        CDialCrol wide;
        Place(view, wide, QStringLiteral("Dial,2"), {72, 0}, {96, 48});
        CCipherTimeCrol countdown;
        Place(view, countdown, QStringLiteral("CipherTime,1"), {0, 72}, {256, 16});
        countdown.Style = 6;
        countdown.Target = OleDateTime(2024, 12, 24, 18, 0, 0);
        countdown.DigitColor = 65535;
        CCipherTimeCrol days;
        Place(view, days, QStringLiteral("CipherTime,2"), {168, 0}, {88, 24});
        days.Style = 1;
        days.DigitHeight = 24;
        days.CharHeight = 12;
        days.Target = OleDateTime(2024, 7, 1, 0, 0, 0);
        CZqCrol temperature;
        Place(view, temperature, QStringLiteral("Temperature,1"), {0, 96}, {128, 32});
        temperature.Format = 0;
        temperature.DigitHeight = 24;
        temperature.DigitColor = 65280;
        CZqCrol plain;
        Place(view, plain, QStringLiteral("Temperature,2"), {136, 96}, {120, 16});
        plain.Text = UiTexts().Text(466);

        view.RepaintCanvasNow();
        // Each area draws after the repaint; only the dial's border frame is painted over them.
        for (CControlWindow* area : std::initializer_list<CControlWindow*>{&dial, &wide, &countdown, &days, &temperature, &plain})
            area->Draw();
        {
            Painter canvas(view.CanvasSurface());
            dial.DrawFrameStep(0, canvas);
        }
        Scaled(view.CanvasSurface(), 3).save(out + QStringLiteral("/canvas-kinds-%1.png").arg(suffix));

        CDialpro dialPane(programFolder);
        ShowPane(dialPane, language, UM_DIALPRO, dial);
        CCiphertimepro countdownPane(programFolder);
        ShowPane(countdownPane, language, UM_CIPHERTIMEPRO, countdown);
        CTemperaturecpro temperaturePane(programFolder);
        ShowPane(temperaturePane, language, UM_TEMPERATUREPRO, temperature);
        // The humidity pane is shown as built, with no program folder, language message or area.
        CHumiditypro humidityPane;
        humidityPane.resize(1200, 210);
        humidityPane.show();
        QApplication::processEvents();
        dialPane.grab().save(out + QStringLiteral("/pane-dial-%1.png").arg(suffix));
        countdownPane.grab().save(out + QStringLiteral("/pane-countdown-%1.png").arg(suffix));
        temperaturePane.grab().save(out + QStringLiteral("/pane-temperature-%1.png").arg(suffix));
        humidityPane.grab().save(out + QStringLiteral("/pane-humidity-%1.png").arg(suffix));
    }
    return 0;
}
