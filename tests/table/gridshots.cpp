// Not a test: shows the grid as the table editor fills it, with a merged block, a
// selection, an open edit and a title tip, and saves pictures of the screen and of the
// grid. Usage (under a virtual X server): xvfb-run -a table_grid_shots <output folder>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "content/table/ui/gridctrl.h"
#include "content/table/ui/titletip.h"

using namespace korva;

namespace {

// The mask tells SetItem which fields of the GRIDITEM to apply: text, both colours, format and
// font. Every cell gets the same font, size 13 and weight 200.
void SetCell(CGridCtrl& grid, int row, int col, const QString& text, ColorRef textColor, ColorRef backColor,
             unsigned format)
{
    GRIDITEM item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
    item.text = text;
    item.textColor = textColor;
    item.backColor = backColor;
    item.format = format;
    item.font.lfHeight = 13;
    item.font.lfWeight = 200;
    item.font.lfPitchAndFamily = 0x31;
    item.font.SetFaceName(QStringLiteral("宋体"));
    grid.SetItem(item);
}

// Repeated event passes let the show, the edit and the title tip finish their queued work before
// the next step or picture.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The output folder defaults to the current one, and mkpath creates any missing parent
    // folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    CGridCtrl grid;
    grid.setWindowTitle(QStringLiteral("表格编辑"));
    grid.SetRowCount(14);
    grid.SetColumnCount(8);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.GridLineColor = LedRed;
    for (int c = 0; c < 8; ++c)
        grid.SetColumnWidth(c, c == 0 ? 30 : 72);
    for (int r = 0; r < 14; ++r) {
        grid.SetRowHeight(r, 20);
        for (int c = 0; c < 8; ++c) {
            if (r == 0 || c == 0) {
                // Header labels come from the index: column 1 is QChar(65), 'A', row r shows its
                // number, and the corner stays empty.
                const QString header = r == 0 ? (c == 0 ? QString() : QString(QChar(64 + c))) : QString::number(r);
                SetCell(grid, r, c, header, 0, CLR_DEFAULT, 32813);
            } else {
                SetCell(grid, r, c, QString(), LedRed, 0, 32789);
            }
        }
    }
    const ColorRef colours[] = {LedRed, LedGreen, LedYellow};
    for (int r = 1; r < 14; ++r)
        for (int c = 1; c < 8; ++c)
            if ((r + c) % 3 == 0)
                SetCell(grid, r, c, QStringLiteral("%1%2 数据").arg(QChar(64 + c)).arg(r), colours[(r * c) % 3], 0, 32789);
    SetCell(grid, 1, 6, QStringLiteral("一段放不下的很长的文字 text that does not fit"), LedYellow, 0, 32796);
    SetCell(grid, 2, 2, QStringLiteral("合并单元格 merged block"), LedGreen, RGBColor(0, 0, 96), 32797);
    // The owner's text is set before the merge, so the block (2,2)-(4,4) shows it.
    grid.MergeCells(2, 2, 4, 4);
    grid.SetSelectedRange(6, 1, 8, 3);
    grid.SetFocusCell(6, 1);

    grid.resize(640, 330);
    grid.move(20, 20);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    Settle();

    // An edit open on a cell below the selection, typed into.
    grid.SetFocusCell(10, 2);
    // The edit opens as if the character had been typed, and more text is inserted after it.
    grid.OnEditCell(10, 2, QPoint(-1, -1), EditStart::Character(u'新'));
    if (CInPlaceEdit* edit = grid.InPlaceEdit())
        edit->insert(QStringLiteral("文字 typed"));
    Settle();

    // The pointer over the long text: its title tip shows.
    QPoint origin;
    grid.GetCellOrigin(1, 6, &origin);
    const QPoint at = origin + QPoint(20, 8);
    // The move goes to the viewport, where the grid watches the mouse, with the point given in
    // both local and global coordinates.
    QMouseEvent move(QEvent::MouseMove, at, grid.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    Settle();

    const bool tip = grid.TitleTip()->IsShown();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The 700 x 380 region from the screen origin takes in the 640 x 330 window placed at (20,
    // 20).
    const QPixmap shot = screen->grabWindow(0, 0, 0, 700, 380);
    shot.save(out + QStringLiteral("/grid_screen.png"));
    const QImage widget = grid.grab().toImage();
    // The doubled picture uses FastTransformation, so each pixel stays a sharp 2 x 2 square.
    widget.scaled(widget.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(out + QStringLiteral("/grid_zoomed.png"));
    // The exit status is 0 only when the tip is shown and the edit is still open.
    return tip && grid.InPlaceEdit() ? 0 : 1;
}
