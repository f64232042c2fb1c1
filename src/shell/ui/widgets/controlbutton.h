#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace korva {

// A push button drawn from pictures: the normal one, the hover one while the mouse
// rests on it, and the pressed one drawn over either while it is held down; while
// disabled, the normal one greyed.
class CControlButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CControlButton(QWidget* parent = nullptr);

    // Replaces the four pictures (the spare one is kept but never drawn).
    void SetBitmaps(const QPixmap& hover, const QPixmap& normal, const QPixmap& pressed, const QPixmap& spare);

    bool Hover() const { return hover_; }
    const QPixmap& NormalBitmap() const { return normal_; }
    const QPixmap& HoverBitmap() const { return hoverBitmap_; }
    const QPixmap& PressedBitmap() const { return pressed_; }
    // The picture the button shows now, before the pressed one goes over it.
    const QPixmap& ShownBitmap() const { return hover_ ? hoverBitmap_ : normal_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover_ = false;
    QPixmap normal_;
    QPixmap pressed_;
    QPixmap spare_;
    QPixmap hoverBitmap_;
};

} // namespace korva
