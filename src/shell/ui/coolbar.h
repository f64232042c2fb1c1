#pragma once

#include <QDockWidget>
#include <QSize>

class QMainWindow;

namespace korva {

class CCoolBarCaption;

// A docking pane bar: docking, floating and resizing come from the dock widget; the
// bar adds a caption band with its title (running down the left side while docked
// at the top or bottom, along the top otherwise), a close button at the end of the
// band, and a caption drawn in the active colours while a window inside it has the
// keyboard focus.
class CCoolBar : public QDockWidget {
    Q_OBJECT
public:
    // Depth of the caption band in pixels.
    static constexpr int CaptionDepth = 16;
    static constexpr int CloseButtonSize = 13;

    explicit CCoolBar(QWidget* parent = nullptr);

    // Remembers the frame, takes the default size for docked and floating use and
    // gives the bar its title and id.
    bool Create(const QString& title, QMainWindow* frame, QSize defaultSize, bool withGripper, int id);

    QSize DefaultSize() const { return defaultSize_; }
    QMainWindow* Frame() const { return frame_; }
    bool BarFocused() const { return barFocused_; }
    // The caption face: the face of text slot 429 when the system has the family of
    // slot 428, "Tahoma" otherwise.
    const QString& CaptionFace() const { return captionFace_; }
    bool VerticalCaption() const;
    CCoolBarCaption* Caption() const { return caption_; }

    QSize sizeHint() const override;

private:
    void UpdateFocus(QWidget* now);
    void FollowDockArea(Qt::DockWidgetArea area);

    CCoolBarCaption* caption_ = nullptr;
    QMainWindow* frame_ = nullptr;
    QSize defaultSize_{200, 200};
    bool barFocused_ = false;
    QString captionFace_;

    friend class CCoolBarCaption;
};

// The caption band of a CCoolBar.
class CCoolBarCaption : public QWidget {
    Q_OBJECT
public:
    explicit CCoolBarCaption(CCoolBar* bar);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The close button square in the band's coordinates.
    QRect CloseButtonRect() const;
    bool Pushed() const { return pushed_; }
    bool Hover() const { return hover_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CCoolBar* bar_;
    bool pushed_ = false;
    bool hover_ = false;
};

} // namespace korva
