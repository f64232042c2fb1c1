/*
 * Draws every toolbar image in code: each button is a 20 x 20 QPainter pictogram with a caption
 * under it in one of three languages, on a transparent pixmap. kResources ties each resource id to
 * a toolbar kind and a language. LoadToolBarResource looks an id up, picks the button size from
 * the kind, gets the kind's command list from ButtonsOf and renders a pixmap for each nonzero
 * command; 0 is a separator and gets no image. ToolBarResourceId maps the other way, from kind and
 * language to id, and ToolBarCaption reads the caption table.
 */
#include "shell/ui/toolbarart.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "content/areakind.h"
#include "platform/commandids.h"
#include "platform/font.h"

namespace korva {

namespace {

// One command's caption in each language as UTF-16 literals. Language index 0 picks zhCN, 1 picks
// zhTW, and any other index picks en.
struct Caption {
    int command;
    const char16_t* zhCN;
    const char16_t* zhTW;
    const char16_t* en;
};

// A command that is missing from this table gets an empty caption, so its button shows only the
// pictogram.
constexpr Caption kCaptions[] = {
    {ID_FILE_NEW, u"新建", u"新建", u"New"},
    {57601, u"打开", u"開啟", u"Open"},
    {57603, u"保存", u"儲存", u"Save"},
    {32872, u"节目", u"節目", u"Program"},
    {32873, u"文本", u"文本", u"Text"},
    {32874, u"字幕", u"字幕", u"Caption"},
    {32875, u"多行", u"多行", u"Lines"},
    {32876, u"图文", u"圖文", u"Photo"},
    {32877, u"动画", u"動畫", u"Movie"},
    {32878, u"时间", u"時間", u"Clock"},
    {32773, u"表盘", u"錶盤", u"Dial"},
    {32880, u"计时", u"計時", u"Timer"},
    {32879, u"温度", u"溫度", u"Temp"},
    {32881, u"删除", u"刪除", u"Delete"},
    {32826, u"串口", u"串口", u"Serial"},
    {32892, u"无线", u"無線", u"Radio"},
    {32906, u"网络", u"網路", u"Network"},
    {32837, u"U盘", u"USB碟", u"U-Disk"},
    {32896, u"亮度", u"亮度", u"Bright"},
    {57670, u"帮助", u"說明", u"Help"},
    {32827, u"预览", u"預覽", u"Play"},
    {32828, u"停止", u"停止", u"Stop"},
};

// Ties a resource id to the toolbar kind it draws and the language of its captions.
struct ToolbarResource {
    int id;
    int languageIndex;
    ToolBarKind kind;
};

// Four kinds times three languages gives twelve entries, with each id listed once, so a lookup by
// id finds at most one entry. A language index outside 0..2 finds nothing here.
constexpr ToolbarResource kResources[] = {
    {142, 0, ToolBarKind::File},    {150, 1, ToolBarKind::File},    {154, 2, ToolBarKind::File},
    {144, 0, ToolBarKind::Content}, {151, 1, ToolBarKind::Content}, {155, 2, ToolBarKind::Content},
    {148, 0, ToolBarKind::Preview}, {149, 1, ToolBarKind::Preview}, {153, 2, ToolBarKind::Preview},
    {146, 0, ToolBarKind::Link},    {152, 1, ToolBarKind::Link},    {156, 2, ToolBarKind::Link},
};

// Returns the kind's command ids in button order, where 0 marks a separator. The language matters
// only for the Link bar.
std::vector<int> ButtonsOf(ToolBarKind kind, int languageIndex)
{
    switch (kind) {
    case ToolBarKind::File:
        return {57600, 57601, 57603};
    case ToolBarKind::Content: {
        // The program, the area kinds' add commands in menu order, delete.
        std::vector<int> buttons = {ID_ADD_PROGRAM, 0};
        // The Content bar has as many buttons as AddCommandKinds returns, plus the program
        // command, the separator and delete.
        for (const AreaKind* kind : AddCommandKinds())
            buttons.push_back(kind->addCommand);
        buttons.push_back(ID_DELETE);
        return buttons;
    }
    case ToolBarKind::Preview:
        return {32827, 32828};
    // Language 0 gets seven entries and every other language gets five. In both lists a separator
    // comes just before help.
    case ToolBarKind::Link:
        // Wireless and network transfer are offered on Simplified Chinese systems only.
        if (languageIndex == 0)
            return {32826, 32892, 32906, 32837, 32896, 0, 57670};
        return {32826, 32837, 32896, 0, 57670};
    }
    // Reached only when kind holds a value that none of the cases cover.
    return {};
}

const QColor kInk(40, 48, 64);
const QColor kBlue(38, 110, 200);
const QColor kRed(214, 48, 40);
const QColor kGreen(40, 160, 70);
const QColor kYellow(240, 190, 40);
const QColor kPaper(252, 252, 248);

// Sets a pen with round caps and joins. Later outlines and fills use this pen together with
// whatever brush was set last.
void Outline(QPainter& p, const QColor& c, qreal width = 1.2)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// One pictogram in a 20 x 20 box at the painter's origin.
void DrawPictogram(QPainter& p, int command)
{
    // Coordinates are in the 20 x 20 box. Offsets such as 4.5 put thin strokes on pixel centres.
    // Within a case, the pen and brush carry over from one drawing call to the next, so each case
    // sets them before it draws.
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (command) {
    case 57600: { // new: a page with a folded corner
        QPainterPath page;
        page.moveTo(4.5, 1.5);
        page.lineTo(12.5, 1.5);
        page.lineTo(16.5, 5.5);
        page.lineTo(16.5, 18.5);
        page.lineTo(4.5, 18.5);
        page.closeSubpath();
        p.setBrush(kPaper);
        Outline(p, kInk);
        p.drawPath(page);
        // The folded corner is drawn with the page's pen. drawPolyline leaves the fold open,
        // without fill.
        p.drawPolyline(QPolygonF({QPointF(12.5, 1.5), QPointF(12.5, 5.5), QPointF(16.5, 5.5)}));
        // A yellow plus sign drawn over the page.
        p.setPen(QPen(kYellow, 2));
        p.drawLine(QPointF(14, 12), QPointF(14, 18));
        p.drawLine(QPointF(11, 15), QPointF(17, 15));
        break;
    }
    case 57601: { // open: a folder with its flap open
        Outline(p, QColor(150, 110, 20));
        p.setBrush(QColor(230, 180, 60));
        p.drawRoundedRect(QRectF(1.5, 4.5, 14, 12), 1.5, 1.5);
        p.setBrush(QColor(250, 215, 100));
        p.drawPolygon(QPolygonF({QPointF(4.5, 8.5), QPointF(18.5, 8.5), QPointF(15.5, 16.5), QPointF(1.5, 16.5)}));
        break;
    }
    case 57603: { // save: a disk
        Outline(p, QColor(20, 50, 110));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(200, 210, 230));
        p.drawRect(QRectF(5.5, 11.5, 9, 6));
        break;
    }
    case 32872: { // program: an LED screen on a stand
        Outline(p, kInk);
        p.setBrush(QColor(30, 30, 36));
        p.drawRoundedRect(QRectF(1.5, 2.5, 17, 11), 1.5, 1.5);
        // The pen is switched off so the LED dots are filled without outlines. The outline pen is
        // set again for the stand.
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                p.drawEllipse(QPointF(4.5 + x * 2.8, 5.5 + y * 2.6), 0.9, 0.9);
        Outline(p, kInk, 1.5);
        p.drawLine(QPointF(10, 14), QPointF(10, 17));
        p.drawLine(QPointF(6, 18), QPointF(14, 18));
        break;
    }
    case 32873: { // static text: a letter on a card
        Outline(p, kInk);
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        // A flat cap keeps the ends of the letter's strokes square.
        p.setPen(QPen(kBlue, 2.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(5.5, 6), QPointF(14.5, 6));
        p.drawLine(QPointF(10, 6), QPointF(10, 15));
        break;
    }
    case 32874: { // caption: text running to the left
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(13.5, 14), QPointF(18, 3)}));
        p.drawLine(QPointF(11, 9.5), QPointF(16, 9.5));
        Outline(p, kInk, 1.6);
        p.drawLine(QPointF(2, 17), QPointF(17, 17));
        p.drawPolyline(QPolygonF({QPointF(5, 14.5), QPointF(2, 17), QPointF(5, 19.5)}));
        break;
    }
    case 32875: { // multi-line text
        Outline(p, kInk);
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 17, 15));
        p.setPen(QPen(kBlue, 1.6));
        // Four lines at y 6, 9.2, 12.4 and 15.6. Their different end points make them look like
        // ragged text.
        const qreal ends[] = {15.5, 12.5, 15.5, 10.5};
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4, 6 + i * 3.2), QPointF(ends[i], 6 + i * 3.2));
        break;
    }
    case 32876: { // picture-text: a framed landscape
        Outline(p, kInk);
        p.setBrush(QColor(170, 215, 245));
        p.drawRect(QRectF(1.5, 3.5, 17, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(14, 7.5), 2, 2);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(7.5, 8.5), QPointF(11, 13), QPointF(13, 11), QPointF(18, 16)}));
        break;
    }
    case 32877: { // animation: a film strip
        Outline(p, kInk);
        p.setBrush(QColor(50, 50, 60));
        p.drawRect(QRectF(3.5, 1.5, 13, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        for (int i = 0; i < 5; ++i) {
            // Sprocket holes run down both edges of the strip, 3.3 apart, with the five holes from
            // y 2.5 to 15.7.
            p.drawRect(QRectF(4.5, 2.5 + i * 3.3, 1.6, 1.8));
            p.drawRect(QRectF(13.9, 2.5 + i * 3.3, 1.6, 1.8));
        }
        p.setBrush(QColor(120, 180, 240));
        p.drawRect(QRectF(7, 3, 6, 6));
        p.setBrush(QColor(240, 150, 80));
        p.drawRect(QRectF(7, 11, 6, 6));
        break;
    }
    case 32878: { // date and time: a calendar page
        Outline(p, kInk);
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(2.5, 3.5, 15, 14), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(3, 4, 14, 4));
        p.setBrush(kInk);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                p.drawRect(QRectF(4.5 + x * 3, 9.5 + y * 2.5, 1.6, 1.4));
        Outline(p, kInk, 1.4);
        p.drawLine(QPointF(6.5, 2), QPointF(6.5, 5));
        p.drawLine(QPointF(13.5, 2), QPointF(13.5, 5));
        break;
    }
    case 32773: { // analog dial
        Outline(p, kInk, 1.4);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(10, 10), 8, 8);
        for (int i = 0; i < 12; ++i) {
            // Twelve hour marks 30 degrees apart on radius 6.3, measured clockwise from the top.
            // For example, i = 3 gives a = π/2 and the point (16.3, 10).
            const qreal a = i * M_PI / 6;
            p.drawPoint(QPointF(10 + 6.3 * std::sin(a), 10 - 6.3 * std::cos(a)));
        }
        p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(10, 5));
        p.drawLine(QPointF(10, 10), QPointF(13.5, 11.5));
        // The thin red line is a third hand, set apart from the two dark ones.
        p.setPen(QPen(kRed, 1));
        p.drawLine(QPointF(10, 10), QPointF(6, 14.5));
        break;
    }
    case 32880: { // countdown: an hourglass
        Outline(p, kInk, 1.4);
        p.drawLine(QPointF(4, 2), QPointF(16, 2));
        p.drawLine(QPointF(4, 18), QPointF(16, 18));
        p.setBrush(QColor(230, 240, 250));
        p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(15, 2.5), QPointF(10.5, 10), QPointF(15, 17.5),
                                 QPointF(5, 17.5), QPointF(9.5, 10)}));
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(7, 5), QPointF(13, 5), QPointF(10, 9)}));
        p.drawPolygon(QPolygonF({QPointF(10, 13), QPointF(14, 17), QPointF(6, 17)}));
        break;
    }
    case 32879: { // temperature: a thermometer
        Outline(p, kInk, 1.3);
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(7.5, 1.5, 5, 13), 2.5, 2.5);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(10, 15.5), 3.5, 3.5);
        p.setPen(Qt::NoPen);
        // With the pen off, the red brush still set fills a column that joins the bulb.
        p.drawRect(QRectF(9, 6, 2, 8));
        Outline(p, kInk, 1);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(13.5, 4 + i * 3), QPointF(15.5, 4 + i * 3));
        break;
    }
    case 32881: { // delete: a red cross
        p.setPen(QPen(kRed, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
        break;
    }
    case 32826: { // serial port: a nine-pin connector
        Outline(p, kInk, 1.3);
        p.setBrush(QColor(190, 196, 206));
        p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(18.5, 5.5), QPointF(16, 14.5), QPointF(4, 14.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(4.8 + i * 2.6, 8.5), 0.9, 0.9);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(6.1 + i * 2.6, 11.5), 0.9, 0.9);
        break;
    }
    case 32892: { // wireless: an antenna sending waves
        Outline(p, kInk, 1.6);
        p.drawLine(QPointF(10, 9), QPointF(10, 19));
        p.drawLine(QPointF(6, 19), QPointF(14, 19));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(10, 8), 1.6, 1.6);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kBlue, 1.5));
        // drawArc takes angles in sixteenths of a degree, counted anticlockwise from three
        // o'clock. 30 * 16 with a span of 120 * 16 draws the arc from 30 to 150 degrees, which
        // lies above the antenna.
        p.drawArc(QRectF(5, 3, 10, 10), 30 * 16, 120 * 16);
        p.drawArc(QRectF(2, 0, 16, 16), 35 * 16, 110 * 16);
        break;
    }
    case 32906: { // network: three linked nodes
        Outline(p, kInk, 1.4);
        p.drawLine(QPointF(10, 5), QPointF(4, 15));
        p.drawLine(QPointF(10, 5), QPointF(16, 15));
        p.drawLine(QPointF(4, 15), QPointF(16, 15));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(10, 5), 3, 3);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(4, 15), 3, 3);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(16, 15), 3, 3);
        break;
    }
    case 32837: { // U-disk: a USB stick
        Outline(p, kInk, 1.2);
        p.setBrush(QColor(190, 196, 206));
        p.drawRect(QRectF(7.5, 1.5, 5, 5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(5.5, 6.5, 9, 12), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(8.5, 3, 1, 1.5));
        p.drawRect(QRectF(10.5, 3, 1, 1.5));
        break;
    }
    case 32896: { // brightness: a sun
        p.setPen(QPen(QColor(230, 150, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            // Eight rays 45 degrees apart, each running from radius 6 to radius 8.6. For i = 0 the
            // ray runs from (16, 10) to (18.6, 10).
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(10 + 6 * std::cos(a), 10 + 6 * std::sin(a)),
                       QPointF(10 + 8.6 * std::cos(a), 10 + 8.6 * std::sin(a)));
        }
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(10, 10), 4.2, 4.2);
        break;
    }
    case 57670: { // help: a question mark in a circle
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The question mark is centred in the whole box, over the blue disc.
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 32827: { // start preview
        p.setPen(QPen(QColor(20, 110, 40), 1));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)}));
        break;
    }
    case 32828: { // stop preview
        p.setPen(QPen(QColor(140, 20, 20), 1));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(4, 4, 12, 12), 1.5, 1.5);
        break;
    }
    // Any command without a case, including 0, leaves the box blank.
    default:
        break;
    }
}

QPixmap RenderButton(int command, int languageIndex, QSize size)
{
    QPixmap pixmap(size);
    // The transparent fill lets the toolbar background show around the pictogram and the caption.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.save();
    // Centres the 20-wide box and places it 1 pixel below the top: the offset is 5 for a 30-wide
    // button and 13.5 for a 47-wide one. The save and restore keep this shift from moving the
    // caption.
    p.translate((size.width() - 20) / 2.0, 1);
    DrawPictogram(p, command);
    p.restore();

    const QString caption = ToolBarCaption(command, languageIndex);
    // Language 2 uses DejaVu Sans; the other languages use whatever face ResolveFace returns for
    // the named face at size 12.
    const QString face = languageIndex == 2 ? QStringLiteral("DejaVu Sans") : ResolveFace(QStringLiteral("宋体"), 12);
    QFont font(face);
    int px = 12;
    font.setPixelSize(px);
    // Shrinks the caption one pixel at a time from 12 until it fits within the width minus 1. It
    // stops at 8 even if the text is still too wide. For example, a caption on a 47-wide button
    // must measure at most 46 pixels.
    while (px > 8 && QFontMetrics(font).horizontalAdvance(caption) > size.width() - 1)
        font.setPixelSize(--px);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    // The caption is centred in the band from y 21 to the bottom, which is 13 pixels high on a
    // 34-pixel button.
    p.drawText(QRect(0, 21, size.width(), size.height() - 21), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    return pixmap;
}

} // namespace

QString ToolBarCaption(int commandId, int languageIndex)
{
    for (const Caption& c : kCaptions)
        if (c.command == commandId)
            return QString::fromUtf16(languageIndex == 0 ? c.zhCN : languageIndex == 1 ? c.zhTW : c.en);
    return QString();
}

int ToolBarResourceId(ToolBarKind kind, int languageIndex)
{
    for (const ToolbarResource& r : kResources)
        if (r.kind == kind && r.languageIndex == languageIndex)
            return r.id;
    // Returns -1 when the pair is not in kResources, for example any language index above 2.
    return -1;
}

std::optional<ToolBarResource> LoadToolBarResource(int resourceId)
{
    for (const ToolbarResource& r : kResources) {
        if (r.id != resourceId)
            continue;
        ToolBarResource resource;
        resource.id = resourceId;
        // File and Preview get narrow 30 x 34 buttons; Content and Link get 47 x 34.
        const bool narrow = r.kind == ToolBarKind::File || r.kind == ToolBarKind::Preview;
        resource.buttonSize = narrow ? QSize(30, 34) : QSize(47, 34);
        for (int command : ButtonsOf(r.kind, r.languageIndex)) {
            ToolBarButton button;
            button.commandId = command;
            // A separator entry (0) is still added as a button, with its command id set, but no
            // image is rendered for it.
            if (command != 0)
                button.image = RenderButton(command, r.languageIndex, resource.buttonSize);
            resource.buttons.push_back(std::move(button));
        }
        return resource;
    }
    // Returns nullopt for an id that kResources does not hold.
    return std::nullopt;
}

} // namespace korva
