/*
 * Paints the table buttons' pictures at run time. TableButtonBitmap looks a picture number up in
 * kArts, paints a 26 by 24 rounded button face in the colours of its look, and then draws the
 * symbol through DrawSymbol, which uses the small drawing helpers above it. TableFaceNames
 * supplies the font list for the face boxes.
 */
#include "content/table/ui/tablebuttonart.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace korva {

namespace {

// Each symbol is drawn by one case of DrawSymbol; Look picks the face, edge and ink colours in
// TableButtonBitmap.
enum class Symbol { Bold, Italic, Underline, Open, Save, Settings, InsertColumn, InsertRow, DeleteColumn, DeleteRow,
                    Merge, Split, Left, Centre, Right };
enum class Look { Normal, Hover, Pressed };

// Ties a picture number to the symbol it shows and the look it is drawn in.
struct Art {
    int resource;
    Symbol symbol;
    Look look;
};

// Picture numbers here are unique, so a lookup finds at most one entry; a number absent from the
// table yields a blank, transparent picture.
constexpr Art kArts[] = {
    {178, Symbol::Italic, Look::Normal},       {179, Symbol::Bold, Look::Normal},
    {180, Symbol::Underline, Look::Normal},    {181, Symbol::Bold, Look::Hover},
    {182, Symbol::Bold, Look::Pressed},        {183, Symbol::Underline, Look::Pressed},
    {184, Symbol::Underline, Look::Hover},     {185, Symbol::Italic, Look::Pressed},
    {186, Symbol::Italic, Look::Hover},        {191, Symbol::Right, Look::Normal},
    {192, Symbol::Save, Look::Normal},         {193, Symbol::Centre, Look::Normal},
    {194, Symbol::Left, Look::Normal},         {195, Symbol::Open, Look::Normal},
    {196, Symbol::Left, Look::Hover},          {197, Symbol::Open, Look::Pressed},
    {198, Symbol::Open, Look::Hover},          {199, Symbol::Right, Look::Pressed},
    {200, Symbol::Right, Look::Hover},         {201, Symbol::Save, Look::Pressed},
    {202, Symbol::Save, Look::Hover},          {203, Symbol::Centre, Look::Pressed},
    {204, Symbol::Centre, Look::Hover},        {205, Symbol::Left, Look::Pressed},
    {211, Symbol::Settings, Look::Normal},     {212, Symbol::InsertColumn, Look::Normal},
    {213, Symbol::InsertRow, Look::Normal},    {214, Symbol::DeleteRow, Look::Normal},
    {215, Symbol::DeleteColumn, Look::Normal}, {216, Symbol::Merge, Look::Normal},
    {217, Symbol::Split, Look::Normal},        {218, Symbol::InsertColumn, Look::Hover},
    {219, Symbol::InsertRow, Look::Hover},     {220, Symbol::Settings, Look::Hover},
    {221, Symbol::DeleteColumn, Look::Hover},  {222, Symbol::DeleteRow, Look::Hover},
    {223, Symbol::Merge, Look::Hover},         {224, Symbol::Split, Look::Hover},
    {225, Symbol::Settings, Look::Pressed},    {226, Symbol::DeleteColumn, Look::Pressed},
    {227, Symbol::DeleteRow, Look::Pressed},   {228, Symbol::Merge, Look::Pressed},
    {229, Symbol::Split, Look::Pressed},       {230, Symbol::InsertColumn, Look::Pressed},
    {231, Symbol::InsertRow, Look::Pressed},
};

// Sets the painter's font for the letter and leaves it set; the 15-pixel glyph is centred in the
// 26 by 24 box.
void Letter(QPainter& p, QRectF box, QChar c, bool bold, bool italic, bool underline)
{
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, QString(c));
}

// A small table of w x h cells at (x, y).
void Cells(QPainter& p, qreal x, qreal y, int cols, int rows, qreal cell)
{
    // Draws cols + 1 vertical and rows + 1 horizontal lines, so Cells(p, 5.5, 5.5, 3, 3, 5) spans
    // 5.5 to 20.5 both ways; the half-pixel starts put one-pixel lines on pixel centres.
    for (int i = 0; i <= cols; ++i)
        p.drawLine(QPointF(x + i * cell, y), QPointF(x + i * cell, y + rows * cell));
    for (int j = 0; j <= rows; ++j)
        p.drawLine(QPointF(x, y + j * cell), QPointF(x + cols * cell, y + j * cell));
}

void Plus(QPainter& p, QPointF c, const QColor& colour)
{
    // save and restore keep the 2-pixel coloured pen from reaching later drawing; each arm reaches
    // 3 pixels out from c.
    p.save();
    p.setPen(QPen(colour, 2));
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
    p.restore();
}

void DrawCross(QPainter& p, QPointF c, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 2));
    p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
    p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    p.restore();
}

// Draws four lines alternating 14 and 9 long, 3.5 apart from y 7. Left lines start at x 5; centred
// ones start at (26 - w) / 2, that is 6 or 8.5; right lines end at 21, starting at 7 or 12,
// mirroring the left margin in the 26-wide box.
void Lines(QPainter& p, int align)
{
    const qreal widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const qreal w = widths[i];
        const qreal x = align == 0 ? 5 : align == 1 ? (26 - w) / 2 : 21 - w;
        p.drawLine(QPointF(x, 7 + 3.5 * i), QPointF(x + w, 7 + 3.5 * i));
    }
}

void DrawSymbol(QPainter& p, Symbol s, const QColor& ink)
{
    // Green marks insertions and red deletions. The 1-pixel ink pen is set before any case draws;
    // only Open and Save set a brush, because the caller has cleared it.
    const QColor add(30, 140, 60);
    const QColor remove(200, 40, 40);
    const QRectF box(0, 0, 26, 24);
    p.setPen(QPen(ink, 1));
    switch (s) {
    case Symbol::Bold: Letter(p, box, QLatin1Char('B'), true, false, false); break;
    case Symbol::Italic: Letter(p, box, QLatin1Char('I'), false, true, false); break;
    case Symbol::Underline: Letter(p, box, QLatin1Char('U'), false, false, true); break;
    case Symbol::Open: {
        QPainterPath folder;
        folder.moveTo(4, 8);
        folder.lineTo(10, 8);
        folder.lineTo(12, 10);
        folder.lineTo(21, 10);
        folder.lineTo(21, 18);
        folder.lineTo(4, 18);
        folder.closeSubpath();
        p.setBrush(QColor(240, 200, 90));
        p.drawPath(folder);
        break;
    }
    case Symbol::Save:
        p.setBrush(QColor(90, 120, 190));
        p.drawRect(QRectF(5.5, 5.5, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 5.5, 8, 5));
        break;
    case Symbol::Settings:
        Cells(p, 5.5, 5.5, 3, 3, 5);
        // fillRect uses its own colour, not the pen or brush, for the band over the top row.
        p.fillRect(QRectF(6, 6, 14, 4), QColor(90, 120, 190));
        break;
    case Symbol::InsertColumn:
        Cells(p, 4.5, 6.5, 2, 2, 5);
        Plus(p, QPointF(19, 11.5), add);
        break;
    case Symbol::InsertRow:
        Cells(p, 7.5, 4.5, 2, 2, 5);
        Plus(p, QPointF(12.5, 19), add);
        break;
    case Symbol::DeleteColumn:
        Cells(p, 4.5, 6.5, 2, 2, 5);
        DrawCross(p, QPointF(19, 11.5), remove);
        break;
    case Symbol::DeleteRow:
        Cells(p, 7.5, 4.5, 2, 2, 5);
        DrawCross(p, QPointF(12.5, 19), remove);
        break;
    case Symbol::Merge:
        // One wide cell with a double-headed arrow across its middle.
        p.drawRect(QRectF(5.5, 7.5, 15, 9));
        p.drawLine(QPointF(8, 12), QPointF(18, 12));
        p.drawLine(QPointF(8, 12), QPointF(10, 10));
        p.drawLine(QPointF(8, 12), QPointF(10, 14));
        p.drawLine(QPointF(18, 12), QPointF(16, 10));
        p.drawLine(QPointF(18, 12), QPointF(16, 14));
        break;
    case Symbol::Split:
        // Two cells 7.5 wide from x 5.5 meet at 13, and the line drawn there runs past the cells'
        // top and bottom (7.5 to 15).
        Cells(p, 5.5, 7.5, 2, 1, 7.5);
        p.drawLine(QPointF(13, 6), QPointF(13, 18));
        break;
    case Symbol::Left: Lines(p, 0); break;
    case Symbol::Centre: Lines(p, 1); break;
    case Symbol::Right: Lines(p, 2); break;
    }
}

} // namespace

QPixmap TableButtonBitmap(int resource)
{
    QPixmap pixmap(26, 24);
    pixmap.fill(Qt::transparent);
    const Art* art = nullptr;
    // The loop has no break; because the numbers are unique, the last match is the only one.
    for (const Art& a : kArts)
        if (a.resource == resource)
            art = &a;
    if (!art)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Pressed gets a dark blue face with white ink, hover a light blue face and normal a light
    // grey one; the edge is grey only for normal.
    const QColor face = art->look == Look::Pressed ? QColor(70, 110, 170)
                        : art->look == Look::Hover  ? QColor(232, 240, 252)
                                                    : QColor(240, 240, 240);
    const QColor edge = art->look == Look::Normal ? QColor(160, 160, 160) : QColor(70, 110, 170);
    p.setPen(edge);
    p.setBrush(face);
    // The 0.5 inset and the size one pixel smaller keep the 1-pixel border inside the pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, pixmap.width() - 1.0, pixmap.height() - 1.0), 3, 3);
    // Clearing the brush leaves symbols as outlines unless a case sets its own fill.
    p.setBrush(Qt::NoBrush);
    DrawSymbol(p, art->symbol, art->look == Look::Pressed ? Qt::white : QColor(30, 30, 30));
    return pixmap;
}

QStringList TableFaceNames()
{
    // These fixed names always appear, installed or not; each installed family is added once, and
    // the whole list is then sorted without regard to case, so the fixed names do not stay first.
    QStringList faces = {QStringLiteral("宋体"),   QStringLiteral("新宋体"), QStringLiteral("黑体"),
                         QStringLiteral("楷体"),   QStringLiteral("仿宋"),   QStringLiteral("隶书"),
                         QStringLiteral("幼圆"),   QStringLiteral("微软雅黑")};
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family))
            faces.append(family);
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

} // namespace korva
