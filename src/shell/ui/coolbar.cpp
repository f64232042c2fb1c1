/*
 * Provides a dock widget whose title bar is a painted caption: a colour gradient, the bold title
 * and a close button. The bar watches the application's focus and its own dock position, and it
 * repaints the caption whenever its focus state, title or orientation changes. It turns the
 * caption vertical only while docked at the top or bottom. The caption handles only mouse presses
 * on the close button and passes other presses on, so dragging the band still moves or floats the
 * bar.
 */
#include "shell/ui/coolbar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include "platform/font.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The classic caption colours: a gradient from the caption colour to its light end.
const QColor kActiveCaption(10, 36, 106);
const QColor kActiveGradient(166, 202, 240);
const QColor kInactiveCaption(128, 128, 128);
const QColor kInactiveGradient(192, 192, 192);
const QColor kActiveText(255, 255, 255);
const QColor kInactiveText(212, 208, 200);

// Integer interpolation per channel. For example, red going from 10 to 166 at step 32 of 63 gives
// 10 + 156*32/63 = 89.
QColor Blend(const QColor& a, const QColor& b, int step, int steps)
{
    return QColor(a.red() + (b.red() - a.red()) * step / steps, a.green() + (b.green() - a.green()) * step / steps,
                  a.blue() + (b.blue() - a.blue()) * step / steps);
}

} // namespace

CCoolBar::CCoolBar(QWidget* parent) : QDockWidget(parent)
{
    const QString family = UiTexts().Text(428);
    // When the family named by text 428 is installed, the face named by text 429 is used;
    // otherwise Tahoma is.
    captionFace_ = QFontDatabase::families().contains(family) ? UiTexts().Text(429) : QStringLiteral("Tahoma");
    caption_ = new CCoolBarCaption(this);
    setTitleBarWidget(caption_);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Every focus change in the application is checked, because focus may move into or out of the
    // bar's child widgets.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { UpdateFocus(now); });
    connect(this, &QDockWidget::dockLocationChanged, this, &CCoolBar::FollowDockArea);
    // A floating bar always gets a horizontal caption, since FollowDockArea sees isFloating().
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            FollowDockArea(Qt::NoDockWidgetArea);
    });
    // The caption draws the title itself, so a new title only needs a repaint.
    connect(this, &QDockWidget::windowTitleChanged, caption_, qOverload<>(&QWidget::update));
}

// The unnamed flag is ignored and the result is always true. The object name built from id gives
// each bar a distinct name for the main window's saved state.
bool CCoolBar::Create(const QString& title, QMainWindow* frame, QSize defaultSize, bool, int id)
{
    frame_ = frame;
    defaultSize_ = defaultSize;
    setObjectName(QStringLiteral("CoolBar%1").arg(id));
    setWindowTitle(title);
    return true;
}

QSize CCoolBar::sizeHint() const
{
    return defaultSize_;
}

bool CCoolBar::VerticalCaption() const
{
    return features().testFlag(QDockWidget::DockWidgetVerticalTitleBar);
}

void CCoolBar::FollowDockArea(Qt::DockWidgetArea area)
{
    // Docked at the top or bottom, the caption runs down the bar's side so the bar's height goes
    // to its contents.
    const bool vertical = !isFloating() && (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
    QDockWidget::DockWidgetFeatures f = features();
    f.setFlag(QDockWidget::DockWidgetVerticalTitleBar, vertical);
    setFeatures(f);
    caption_->update();
}

void CCoolBar::UpdateFocus(QWidget* now)
{
    // A null focus widget counts as unfocused. The caption repaints only when the state actually
    // flips.
    const bool focused = now && (now == this || isAncestorOf(now));
    if (focused != barFocused_) {
        barFocused_ = focused;
        caption_->update();
    }
}

CCoolBarCaption::CCoolBarCaption(CCoolBar* bar) : QWidget(bar), bar_(bar)
{
    setMouseTracking(true);
}

QSize CCoolBarCaption::sizeHint() const
{
    // A square hint, so the same depth serves whichever orientation the dock widget asks for.
    return {CCoolBar::CaptionDepth, CCoolBar::CaptionDepth};
}

QRect CCoolBarCaption::CloseButtonRect() const
{
    const int s = CCoolBar::CloseButtonSize;
    // The button is centred across the caption's depth; for example, with a depth of 20 and a size
    // of 14 the margin is 3. It sits at the top when vertical and at the right end when
    // horizontal.
    const int margin = (CCoolBar::CaptionDepth - s) / 2;
    if (bar_->VerticalCaption())
        return {margin, margin, s, s};
    return {width() - s - margin, margin, s, s};
}

void CCoolBarCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool vertical = bar_->VerticalCaption();
    const bool focused = bar_->BarFocused();
    const QColor from = focused ? kActiveCaption : kInactiveCaption;
    const QColor to = focused ? kActiveGradient : kInactiveGradient;

    // 64 bands from the caption colour to the gradient colour along the band.
    const QRect band = rect();
    const int length = vertical ? band.height() : band.width();
    constexpr int kSteps = 64;
    // The band edges come from integer division of the length, so the bands meet without gaps. For
    // a length of 100, band 0 covers 0 to 1 and band 1 covers 1 to 3.
    for (int i = 0; i < kSteps; ++i) {
        const int a = length * i / kSteps;
        const int b = length * (i + 1) / kSteps;
        // Dividing by kSteps - 1 makes the last band exactly the gradient colour.
        const QColor c = Blend(from, to, i, kSteps - 1);
        // Vertical bands are filled from the lower end, so the gradient runs upwards like the
        // rotated title.
        if (vertical)
            p.fillRect(QRect(0, band.height() - b, band.width(), b - a), c);
        else
            p.fillRect(QRect(a, 0, b - a, band.height()), c);
    }

    QFont font(ResolveFace(bar_->CaptionFace(), 12));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(focused ? kActiveText : kInactiveText);
    const QRect button = CloseButtonRect();
    if (vertical) {
        // Rotated by 90 degrees, reading upwards from the band's lower end.
        p.save();
        p.translate(0, band.height());
        p.rotate(-90);
        // After the rotation the rectangle's width lies along the band's height, so the title
        // stops 3 pixels short of the button's lower edge.
        p.drawText(QRect(3, 0, band.height() - button.bottom() - 6, band.width()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, bar_->windowTitle());
        p.restore();
    } else {
        // The title ends 3 pixels before the button.
        p.drawText(QRect(3, 0, button.left() - 6, band.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   bar_->windowTitle());
    }

    // The close button: raised under the mouse, sunken while pressed there.
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(button, face);
    if (hover_) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = pushed_ ? dark : light;
        const QColor bottomRight = pushed_ ? light : dark;
        p.setPen(topLeft);
        p.drawLine(button.topLeft(), button.topRight());
        p.drawLine(button.topLeft(), button.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(button.bottomLeft(), button.bottomRight());
        p.drawLine(button.topRight(), button.bottomRight());
    }
    p.setPen(QPen(palette().color(QPalette::ButtonText), 1.5));
    p.setRenderHint(QPainter::Antialiasing, true);
    // When pushed, the cross shifts half a pixel down and right so the button looks pressed in.
    const QRectF glyph = QRectF(button).adjusted(3.5, 3.5, -3.5, -3.5).translated(pushed_ ? 0.5 : 0, pushed_ ? 0.5 : 0);
    p.drawLine(glyph.topLeft(), glyph.bottomRight());
    p.drawLine(glyph.topRight(), glyph.bottomLeft());
}

void CCoolBarCaption::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the button is claimed here.
    if (event->button() == Qt::LeftButton && CloseButtonRect().contains(event->position().toPoint())) {
        pushed_ = true;
        hover_ = true;
        update();
        event->accept();
        return;
    }
    // Left to the dock widget: dragging the band moves or floats the bar.
    event->ignore();
}

void CCoolBarCaption::mouseReleaseEvent(QMouseEvent* event)
{
    // The bar is hidden only if the release is still over the button; releasing elsewhere just
    // cancels the press.
    if (pushed_ && event->button() == Qt::LeftButton) {
        pushed_ = false;
        update();
        if (CloseButtonRect().contains(event->position().toPoint()))
            bar_->hide();
        event->accept();
        return;
    }
    event->ignore();
}

void CCoolBarCaption::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = CloseButtonRect().contains(event->position().toPoint());
    if (over != hover_) {
        hover_ = over;
        update();
    }
    // While the button is held, moves are kept from the dock widget so they cannot start a drag.
    if (pushed_)
        event->accept();
    else
        event->ignore();
}

void CCoolBarCaption::leaveEvent(QEvent* event)
{
    // Leaving clears the hover look only; a held press stays until its release.
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace korva
