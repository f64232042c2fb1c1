#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

#include "platform/bitmap.h"

namespace korva {

// A drop list of the LED colours, each item a swatch of its colour (the item data,
// a GDI colour) followed by its name.
class CColorSelectComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CColorSelectComboBox(QWidget* parent = nullptr);

    // Colours of one item's drawing.
    struct ItemColours {
        QColor text;
        QColor background;
        QColor swatch;
    };
    // With the focus: the highlight behind the inverse of the window-text colour;
    // disabled: text and swatch in the inactive caption-text colour.
    static ItemColours ColoursFor(const QPalette& palette, ColorRef swatch, bool focused, bool enabled);
    // Draws one item into rect.
    static void DrawItem(QPainter& painter, const QRect& rect, const QString& text, ColorRef swatch,
                         const QPalette& palette, bool focused, bool enabled);

    // The colour of item i, or -1.
    qint64 ItemColour(int index) const;
    // Selects the item carrying this colour; false when none does.
    bool SelectColour(ColorRef colour);

    // Wide enough for every name beside its swatch, in the language shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// True when no item of the combo carries this item data.
bool IsItemDataUnused(const QComboBox& combo, qint64 data);

// Empties the combo and adds the three LED colours (text slots 28, 29, 30 with
// 255, 65280, 65535), each only when its colour is not there yet; selects item 0.
void FillColorCombo(QComboBox& combo);
// The same, then an entry for black named blackText unless an item already carries it.
void FillColorComboWithBlack(QComboBox& combo, const QString& blackText);

} // namespace korva
