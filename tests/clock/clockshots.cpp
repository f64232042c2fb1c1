// Not a test: renders the date pane with an area loaded and the canvas with two date
// areas, in the three languages, into PNG files for looking at.
// Usage: clock_shots <output folder>
#include <QApplication>
#include <QDir>
#include <QImage>

#include "canvas/korvaview.h"
#include "content/clock/datecrol.h"
#include "content/clock/ui/datepro.h"
#include "platform/painter.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

QImage Scaled(const Bitmap& bitmap, int factor)
{
    return bitmap.Image().scaled(bitmap.Width() * factor, bitmap.Height() * factor, Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
}

void Place(CKORVAView& view, CDateCrol& area, const QString& key, QPoint at, QSize size)
{
    CLEDView* program = view.ProgramArray.At(0);
    area.Key = key;
    area.Name = key;
    area.ProgramKey = program->Key;
    area.ProgramPos = at;
    area.Width = size.width();
    area.Height = size.height();
    area.ViewWindow = &view;
    area.SetProgram(program);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    const QString programFolder = QStringLiteral(KORVA_SOURCE_DIR);
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(1709247599000, QTimeZone("Europe/Berlin")));

    const char* languages[] = {"zh", "zh-tw", "en"};
    for (int language = 0; language < 3; ++language) {
        UiTexts().SetBuiltinTexts();
        if (language > 0)
            UiTexts().LoadLanguageFile(programFolder + QStringLiteral("/config/language/")
                                       + QLatin1String(language == 1 ? "TraditionalChinese.inf" : "English.inf"));
        const QString suffix = QLatin1String(languages[language]);

        CKORVAView view;
        view.SetProgramFolder(programFolder);
        view.WindowSize = QSize(320, 160);
        view.LedParameters.LedWidth = 256;
        view.LedParameters.LedHeight = 128;
        view.LedParameters.Color = TwoColor;
        view.OnAddProgram();

        CDateCrol line;
        Place(view, line, QStringLiteral("Date,1"), {0, 0}, {256, 32});
        line.TimeShown = 3;
        line.WeekdayShown = 2;
        line.TimeColour = 65280;
        line.WeekdayColour = 65535;
        CDateCrol column;
        Place(view, column, QStringLiteral("Date,2"), {0, 40}, {256, 88});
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
        column.BorderOn = true;
        column.BorderColourClass = QStringLiteral("one_color");
        column.BorderPicturePath = QStringLiteral("\\config\\frame\\one_color\\2.bmp");
        column.BorderPictureName = QStringLiteral("2");
        column.BorderWidth = 2;
        column.BuildFrameBitmaps();

        view.RepaintCanvasNow();
        line.Draw();
        column.Draw();
        {
            Painter canvas(view.CanvasSurface());
            column.DrawFrameStep(0, canvas);
        }
        Scaled(view.CanvasSurface(), 3).save(out + QStringLiteral("/canvas-%1.png").arg(suffix));

        CDatepro pane(programFolder);
        pane.resize(1200, 210);
        pane.windowProc(UM_LANGUAGE, 0, language);
        pane.windowProc(UM_DATEPRO, 0, toLParam(static_cast<CControlWindow*>(&column)));
        pane.show();
        QApplication::processEvents();
        pane.grab().save(out + QStringLiteral("/pane-%1.png").arg(suffix));
    }
    return 0;
}
