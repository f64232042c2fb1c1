// Not a test: renders the three text panes with an area loaded, the canvas with one
// area of each text kind, and each kind's pages, into PNG files for looking at.
// Usage: content_text_shots <output folder>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "content/text/ui/captionpro.h"
#include "content/text/movingcrol.h"
#include "content/text/ui/movingpro.h"
#include "content/text/statictextcrol.h"
#include "content/text/ui/statictextpro.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

// Enlarges a bitmap by a whole factor with nearest-neighbour sampling, so each LED pixel becomes a
// factor-by-factor block; a 256x128 canvas at factor 2 is saved as 512x256.
QImage Scaled(const Bitmap& bitmap, int factor)
{
    return bitmap.Image().scaled(bitmap.Width() * factor, bitmap.Height() * factor, Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
}

// Creates a T, hands its ownership to the view's array for kind and registers its key on program
// 0, which must already exist. The returned reference points into that array and stays valid only
// while the array keeps the object.
template <typename T>
T& Add(CKORVAView& view, int kind, const QString& key, QPoint at, QSize size)
{
    auto object = std::make_unique<T>();
    T& area = *object;
    view.AreaSlot(kind).Array.push_back(std::move(object));
    // Marks the area just pushed, the last element, as the slot's highest index.
    view.AreaSlot(kind).HighestIndex = view.AreaSlot(kind).Size() - 1;
    CLEDView* program = view.ProgramArray.At(0);
    // The program's key list and window count are kept in step, one entry per added area.
    program->WindowKeys.append(key);
    ++program->WindowCount;
    area.Key = key;
    area.Name = key;
    area.ProgramKey = program->Key;
    area.ProgramPos = at;
    area.Width = size.width();
    area.Height = size.height();
    area.ViewWindow = &view;
    area.SetProgram(program);
    return area;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current directory when none is given; mkpath
    // also creates any missing parent folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // KORVA_SOURCE_DIR is a compile-time define; it is handed to the view and to each pane below
    // as their program folder, so resources such as the frame pictures named below are looked up
    // under it.
    const QString programFolder = QStringLiteral(KORVA_SOURCE_DIR);

    CKORVAView view;
    view.SetProgramFolder(programFolder);
    view.WindowSize = QSize(480, 240);
    view.LedParameters.LedWidth = 256;
    view.LedParameters.LedHeight = 128;
    view.LedParameters.Color = TwoColor;
    // The program is added after the LED parameters are set, and before any Add, which reads
    // ProgramArray.At(0).
    view.OnAddProgram();

    // The three areas tile the 256x128 screen: static text at (0,0) 128x48, caption beside it at
    // (128,0) 128x16, and the moving text below from y 48 across the full width, 80 high (48 + 80
    // = 128).
    auto& statics = Add<CStaticTextCrol>(view, KindStaticText, QStringLiteral("StaticText,0"), {0, 0}, {128, 48});
    statics.Text = QStringLiteral("静态文本 Static text, centred");
    // Static text takes its alignments as strings from the UI text table, looked up by index; the
    // moving area further down takes them as plain numbers.
    statics.HorzAlign = UiTexts().Text(444);
    statics.VertAlign = UiTexts().Text(436);
    statics.TextColor = LedYellow;

    auto& caption = Add<CCaptionCrol>(view, KindCaption, QStringLiteral("Caption,0"), {128, 0}, {128, 16});
    caption.Text = QStringLiteral("单行字幕 caption scrolls left 向左连移");
    caption.TextColor = LedGreen;

    auto& moving = Add<CMovingCrol>(view, KindMoving, QStringLiteral("Moving,0"), {0, 48}, {256, 80});
    moving.Text = QStringLiteral("多行文本第一行\r\nSecond line, aligned in the middle; a long line wraps at the "
                                 "right edge of the area.\r\n第三行");
    moving.HorzAlign = 1;
    moving.VertAlign = 2;
    moving.BorderOn = true;
    moving.BorderColourClass = QStringLiteral("muliti_color");
    moving.BorderPicturePath = QStringLiteral("\\config\\frame\\muliti_color\\1.bmp");
    moving.BorderPictureName = QStringLiteral("1");
    moving.BorderWidth = 4;
    // Frame bitmaps are built from the border fields set above, then the pages are rebuilt.
    moving.BuildFrameBitmaps();
    moving.RebuildPages();

    // Repaints synchronously so Surface holds all three areas before it is saved.
    view.RepaintCanvasNow();
    Scaled(view.Surface, 2).save(out + QStringLiteral("/canvas.png"));

    // Saves page i of a list as <name>-page<i>.png at three times size.
    auto savePages = [&](const char* name, const PreviewState::PageList& pages) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            Scaled(*pages[i].PageBitmap, 3).save(out + QStringLiteral("/%1-page%2.png").arg(QLatin1String(name)).arg(i));
    };
    // The caption's pages are saved twice: once as first built, and once after EntryEffect is set
    // to 1 and Draw is called. Pages() is read again after Draw, so the second set reflects the
    // new effect.
    savePages("caption-strip", *caption.Pages());
    caption.EntryEffect = 1;
    caption.Draw();
    savePages("caption-cut", *caption.Pages());
    savePages("moving", *moving.Pages());
    Scaled(statics.Render(), 3).save(out + QStringLiteral("/static-render.png"));

    CStaticTextpro staticPane(programFolder);
    CCaptionPro captionPane(programFolder);
    CMovingPro movingPane(programFolder);
    // The caption's border is switched on only after its pages were saved, so it shows in the
    // caption pane's screenshot and not in the page files.
    caption.BorderOn = true;
    caption.BorderColourClass = QStringLiteral("one_color");
    caption.BorderPictureName = QStringLiteral("2");
    // Each pane is paired with the area it edits, in the same order as names and the message
    // choice in the loop.
    const std::pair<PaneWindow*, CControlWindow*> panes[] = {
        {&staticPane, &statics}, {&captionPane, &caption}, {&movingPane, &moving}};
    const char* names[] = {"pane-static", "pane-caption", "pane-moving"};
    for (std::size_t i = 0; i < 3; ++i) {
        PaneWindow* pane = panes[i].first;
        pane->resize(1230, 210);
        const UINT message = i == 0 ? UM_STATICTEXTPRO : i == 1 ? UM_CAPTIONPRO : UM_MOVINGPRO;
        // Fills the pane the way its window procedure is driven: the area pointer goes in lParam
        // and wParam is 0.
        pane->windowProc(message, 0, toLParam(panes[i].second));
        pane->show();
        // Lets the shown pane lay itself out and paint before grab takes its picture.
        QApplication::processEvents();
        pane->grab().save(out + QStringLiteral("/%1.png").arg(QLatin1String(names[i])));
    }
    return 0;
}
