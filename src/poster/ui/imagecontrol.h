#pragma once

#include <QImage>
#include <QWidget>

namespace korva {

// An image control on the poster canvas: shows a picture at its top-left corner or
// stretched over the control, optionally with black shown as transparent, and reports
// a click.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    void SetStretch(bool on);
    void SetTransparent(bool on);
    const QImage& Image() const { return image_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QImage shown_;
    qint64 shownKey_ = 0;
    bool stretch_ = false;
    bool transparent_ = false;
    bool pressed_ = false;
};

} // namespace korva
