/*
 * A widget that paints one picture and reports a left click. SetImage, SetStretch and
 * SetTransparent each trigger a repaint. The transparent copy is rebuilt only when the picture's
 * cache key changes.
 */
#include "poster/ui/imagecontrol.h"

#include <QMouseEvent>
#include <QPainter>

namespace korva {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    // Mouse events stop here, so a click on a box image never reaches the form's click handler.
    setAttribute(Qt::WA_NoMousePropagation);
}

void ImageControl::SetImage(const QImage& image)
{
    // Sync passes the same image again and again; an unchanged cache key skips the repaint.
    if (image.cacheKey() == image_.cacheKey() && !image_.isNull())
        return;
    image_ = image;
    update();
}

void ImageControl::SetStretch(bool on)
{
    stretch_ = on;
    update();
}

void ImageControl::SetTransparent(bool on)
{
    transparent_ = on;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    const QImage* picture = &image_;
    if (transparent_) {
        // The picture's background (black) lets the poster show through.
        if (shownKey_ != image_.cacheKey() || shown_.isNull()) {
            shown_ = image_.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < shown_.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
                for (int x = 0; x < shown_.width(); ++x) {
                    // Pure black, whatever its alpha, becomes 0, which is fully transparent in
                    // ARGB32.
                    if ((row[x] & 0xFFFFFF) == 0)
                        row[x] = 0;
                }
            }
            shownKey_ = image_.cacheKey();
        }
        picture = &shown_;
    }
    QPainter p(this);
    if (stretch_)
        p.drawImage(rect(), *picture);
    else
        p.drawImage(QPoint(0, 0), *picture);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release that ends inside the control; dragging off and
    // releasing elsewhere emits nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace korva
