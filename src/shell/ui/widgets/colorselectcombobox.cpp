/*
 * Draws a combo box whose items show a colour swatch beside a name, with the colour kept as a
 * 64-bit integer in each item's data. One DrawItem paints both the drop-down rows, through the
 * delegate, and the closed field, in paintEvent. ColoursFor picks the text, background and swatch
 * colours from the focus and enabled state. The size hints widen the box to fit the longest name
 * after the swatch. The free functions fill any combo with the fixed colour list, skipping colours
 * already present.
 */
#include "shell/ui/widgets/colorselectcombobox.h"

#include <algorithm>

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "texts/uitexttable.h"

namespace korva {

namespace {

const QColor kInactiveCaptionText(212, 208, 200);

QColor FromGdi(ColorRef c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

class ColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Selected rows and focused rows are both drawn as focused.
        const bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const bool enabled = option.state & QStyle::State_Enabled;
        CColorSelectComboBox::DrawItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
                                       ColorRef(index.data(Qt::UserRole).toLongLong()), option.palette, focused,
                                       enabled);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The 40 extra pixels leave room for the swatch and its gap before the name, and rows are
        // kept at least 18 pixels tall.
        s.setWidth(s.width() + 40);
        s.setHeight(std::max(s.height(), 18));
        return s;
    }
};

} // namespace

CColorSelectComboBox::CColorSelectComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ColourDelegate(this));
    // Names filled in or changed after the first show widen the list too.
    const auto fit = [this] { updateGeometry(); };
    // updateGeometry makes layouts ask for sizeHint again, so the width follows the current names.
    connect(model(), &QAbstractItemModel::rowsInserted, this, fit);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model(), &QAbstractItemModel::dataChanged, this, fit);
}

CColorSelectComboBox::ItemColours CColorSelectComboBox::ColoursFor(const QPalette& palette, ColorRef swatch,
                                                                    bool focused, bool enabled)
{
    ItemColours c{palette.color(QPalette::WindowText), palette.color(QPalette::Base), FromGdi(swatch)};
    if (focused) {
        c.background = palette.color(QPalette::Highlight);
        const QRgb t = palette.color(QPalette::WindowText).rgb();
        // Only the RGB bits are flipped: black window text 0x000000 becomes white 0xFFFFFF.
        c.text = QColor(QRgb(~t & 0xFFFFFF));
    }
    // Disabled overrides focus for the text and swatch, but a focused disabled item keeps the
    // highlight background.
    if (!enabled) {
        c.text = kInactiveCaptionText;
        c.swatch = kInactiveCaptionText;
    }
    return c;
}

void CColorSelectComboBox::DrawItem(QPainter& painter, const QRect& rect, const QString& text, ColorRef swatch,
                                    const QPalette& palette, bool focused, bool enabled)
{
    const ItemColours c = ColoursFor(palette, swatch, focused, enabled);
    painter.save();
    painter.fillRect(rect, c.background);
    if (focused) {
        painter.setPen(QPen(c.text, 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The swatch spans from left+2 to left+31, with a 2-pixel margin above and below, and the text
    // starts at left+39.
    const QRect box(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.left() + 31, rect.bottom() - 2));
    painter.setPen(palette.color(QPalette::WindowText));
    painter.setBrush(c.swatch);
    painter.drawRect(box);
    painter.setPen(c.text);
    painter.drawText(rect.adjusted(39, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

qint64 CColorSelectComboBox::ItemColour(int index) const
{
    // An out-of-range index gives -1, and paintEvent avoids this by checking currentIndex first.
    if (index < 0 || index >= count())
        return -1;
    return itemData(index).toLongLong();
}

bool CColorSelectComboBox::SelectColour(ColorRef colour)
{
    // The first item whose data equals the colour wins, and the current item is left unchanged
    // when none matches.
    for (int i = 0; i < count(); ++i)
        if (ItemColour(i) == qint64(colour)) {
            setCurrentIndex(i);
            return true;
        }
    return false;
}

QSize CColorSelectComboBox::minimumSizeHint() const
{
    // The swatch takes the first 39 pixels of the field, the name the rest.
    int names = 0;
    for (int i = 0; i < count(); ++i)
        names = std::max(names, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // A wide trial rect lets the style report how much of the box its frame and arrow take, which
    // is 1000 minus the field width. Example: with a field 970 wide and a longest name of 80, the
    // width is 39 + 80 + 2 + 30 = 151.
    option.rect = QRect(0, 0, 1000, 20);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QSize base = QComboBox::minimumSizeHint();
    return {std::max(base.width(), 39 + names + 2 + option.rect.width() - field.width()), base.height()};
}

QSize CColorSelectComboBox::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo(minimumSizeHint());
}

void CColorSelectComboBox::paintEvent(QPaintEvent*)
{
    // With no items, the standard drawing is kept.
    if (count() == 0) {
        QComboBox::paintEvent(nullptr);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text cleared, the style draws only the frame and arrow. DrawItem then puts the
    // swatch and name into the edit field, never as focused.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        DrawItem(painter, field, currentText(), ColorRef(ItemColour(currentIndex())), palette(), false, isEnabled());
}

bool IsItemDataUnused(const QComboBox& combo, qint64 data)
{
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i).toLongLong() == data)
            return false;
    return true;
}

void FillColorCombo(QComboBox& combo)
{
    // Blocking signals keeps clear, the additions and the final setCurrentIndex(0) from reporting
    // any index change.
    const QSignalBlocker block(&combo);
    combo.clear();
    const std::pair<int, qint64> colours[] = {{28, 255}, {29, 65280}, {30, 65535}};
    for (const auto& [slot, colour] : colours)
        if (IsItemDataUnused(combo, colour))
            combo.addItem(UiTexts().Text(slot), QVariant::fromValue(colour));
    combo.setCurrentIndex(0);
}

void FillColorComboWithBlack(QComboBox& combo, const QString& blackText)
{
    FillColorCombo(combo);
    // The blocker ended with FillColorCombo, so this addition is not silenced.
    if (IsItemDataUnused(combo, 0))
        combo.addItem(blackText, QVariant::fromValue(qint64(0)));
}

} // namespace korva
