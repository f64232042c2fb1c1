/*
 * Hosts page widgets under a strip of tabs, keeps exactly one page visible and paints the page
 * frame and the tabs itself. Each Page entry pairs a guarded window pointer with its title, icon
 * and the tab rectangle last laid out. UpdateLayout, run on every resize, computes pageArea_ and
 * the tab rectangles that paintEvent and ShownTitle read. It also resizes each page window to the
 * page area. Pages added before the first layout with pages take the whole client rect until a
 * resize or UpdateLayout places them. SetActivePage hides the old window, shows the new one and
 * emits activePageChanged.
 */
#include "shell/ui/cooltabctrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include "platform/font.h"
#include "platform/textcodec.h"

namespace korva {

namespace {

// One strip height serves both the tab strip in UpdateLayout and the space PageAreaOf leaves for
// it, so the two never overlap.
constexpr int kTabStripHeight = 23;

// Drops characters from the end until at least two bytes of the code-page-936 form
// are gone, so a double-byte character is never cut in half.
QString DropTwoBytes(const QString& text)
{
    QString t = text;
    qsizetype dropped = 0;
    // Chopping repeats until the byte length has fallen by two. For a plain ASCII tail two
    // characters go, and for a double-byte tail only one. The isEmpty test ends the loop even when
    // a chop removes no bytes.
    while (!t.isEmpty() && dropped < 2) {
        const qsizetype before = GbkLength(t);
        // A trailing low surrogate means the last character is a surrogate pair, so both halves
        // are chopped together.
        t.chop(t.size() >= 2 && t.at(t.size() - 1).isLowSurrogate() ? 2 : 1);
        dropped += before - GbkLength(t);
    }
    return t;
}

} // namespace

CCoolTabCtrl::CCoolTabCtrl(QWidget* parent) : QWidget(parent)
{
    // The family is resolved for a 12-pixel size and the pixel size is then set to match, so the
    // layout metrics and the painting use the same font.
    tabFont_.setFamily(ResolveFace(QStringLiteral("宋体"), 12));
    tabFont_.setPixelSize(12);
    setFont(tabFont_);
    setAutoFillBackground(false);
}

CCoolTabCtrl::~CCoolTabCtrl()
{
    // QPointer reads null once a window has been deleted elsewhere, so only owned pages still
    // alive are deleted here.
    for (Page& page : pages_)
        if (page.owned && page.window)
            delete page.window.data();
}

bool CCoolTabCtrl::Create(const QRect& rect, QWidget* parent, int id)
{
    // TabsBelow tests only the TabsAtBottom bit, so the tabs go below the pages even though
    // TabsOnTop is also set.
    TabStyle = TabsAtBottom | EqualWidths | TabsOnTop;
    setParent(parent);
    setObjectName(QStringLiteral("CoolTab%1").arg(id));
    setGeometry(rect);
    show();
    return true;
}

void CCoolTabCtrl::AddPage(QWidget* window, const QString& title, bool owned)
{
    Page page;
    page.window = window;
    page.owned = owned;
    page.title = title;
    pages_.push_back(page);
    if (window) {
        window->setParent(this);
        // pageArea_ stays invalid until UpdateLayout has run with at least one page, so an early
        // page takes the whole client rect.
        window->setGeometry(pageArea_.isValid() ? pageArea_ : rect());
        window->hide();
    }
}

void CCoolTabCtrl::UpdateLayout()
{
    // With no pages nothing is laid out, and pageArea_ keeps its previous value.
    if (pages_.empty())
        return;
    const QRect client = rect();
    pageArea_ = PageAreaOf(client);

    QRect strip;
    // For a 300-pixel-wide client with tabs below, the strip runs from x 6 to x 293, which is 288
    // pixels wide.
    if (TabsBelow())
        strip = QRect(QPoint(client.left() + 6, client.bottom() + 1 - kTabStripHeight),
                      QPoint(client.right() - 6, client.bottom() - 1));
    else
        strip = QRect(client.left() + 2, client.top(), client.width() - 8, kTabStripHeight);

    const QFontMetrics metrics(tabFont_);
    int x = strip.left();
    const int count = int(pages_.size());
    for (Page& page : pages_) {
        int width;
        // Integer division leaves the remainder at the right end of the strip. For example, 288
        // pixels over 3 pages gives 96 per tab.
        if (TabStyle & EqualWidths)
            width = strip.width() / count;
        else
            width = metrics.horizontalAdvance(page.title) + 27 - (page.icon.isNull() ? 18 : 0);
        // One pixel of each slot is left as a gap between neighbouring tabs.
        page.tab = QRect(x, strip.top(), std::max(0, width - 1), strip.height());
        x += width;
    }
    for (Page& page : pages_)
        if (page.window) {
            page.window->setGeometry(pageArea_);
            page.window->update();
        }
    // The initial -1, or an index left invalid, becomes page 0, so the first layout shows the
    // first page without emitting activePageChanged.
    if (activePage_ < 0 || activePage_ >= count)
        activePage_ = 0;
    for (int i = 0; i < count; ++i)
        if (pages_[std::size_t(i)].window)
            pages_[std::size_t(i)].window->setVisible(i == activePage_);
    update();
}

QRect CCoolTabCtrl::PageAreaOf(const QRect& client) const
{
    QRect area;
    if (TabsBelow())
        area = QRect(QPoint(client.left() + 2, client.top() + 2),
                     QPoint(client.right() - 2, client.bottom() - kTabStripHeight));
    else
        area = QRect(QPoint(client.left() + 2, client.top() + kTabStripHeight),
                     QPoint(client.right() - 2, client.bottom() - 2));
    // With BorderStyle 1 the inset is 2. A 300 by 200 client with tabs below gives the area
    // (2,2)-(297,176) before the inset and (4,4)-(295,174) after it.
    const int inset = BorderStyle + 1;
    return area.adjusted(inset, inset, -inset, -inset);
}

QSize CCoolTabCtrl::WholePageSize(int index) const
{
    // A little room after the last control, as a dialog leaves at its edges.
    constexpr int kEdge = 6;
    QSize content(0, 0);
    if (const QWidget* window = PageWindow(index))
        for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->isWindow())
                content = content.expandedTo(
                    QSize(control->geometry().right() + 1 + kEdge, control->geometry().bottom() + 1 + kEdge));
    // The size a large probe rect loses to the frame and the strip is that overhead. With tabs
    // below and BorderStyle 1 it is 8 by 28.
    const QRect probe(0, 0, 1000, 1000);
    return content + (probe.size() - PageAreaOf(probe).size());
}

void CCoolTabCtrl::SetActivePage(const QString& title)
{
    for (int i = 0; i < int(pages_.size()); ++i) {
        // Every title is checked, so with duplicate titles the last matching page ends up active,
        // and a signal is emitted for each switch along the way.
        if (pages_[std::size_t(i)].title != title)
            continue;
        // The page shown already stays shown: hiding it would take the focus from
        // the control being typed in (the frame shows a pane again after each edit).
        if (i == activePage_) {
            if (QWidget* window = pages_[std::size_t(i)].window; window && window->isHidden())
                window->show();
            continue;
        }
        if (activePage_ >= 0 && activePage_ < int(pages_.size()) && pages_[std::size_t(activePage_)].window)
            pages_[std::size_t(activePage_)].window->hide();
        activePage_ = i;
        if (pages_[std::size_t(i)].window)
            pages_[std::size_t(i)].window->show();
        update();
        Q_EMIT activePageChanged(i);
    }
}

void CCoolTabCtrl::SetActivePage(int index)
{
    if (index == activePage_)
        return;
    if (activePage_ >= 0 && activePage_ < int(pages_.size()) && pages_[std::size_t(activePage_)].window)
        pages_[std::size_t(activePage_)].window->hide();
    // Only an index within range changes the active page and emits activePageChanged.
    if (index >= 0 && index < int(pages_.size())) {
        activePage_ = index;
        if (pages_[std::size_t(index)].window)
            pages_[std::size_t(index)].window->show();
        Q_EMIT activePageChanged(index);
    }
    update();
}

QString CCoolTabCtrl::ActivePageTitle() const
{
    return PageTitle(activePage_);
}

QString CCoolTabCtrl::PageTitle(int index) const
{
    return index >= 0 && index < int(pages_.size()) ? pages_[std::size_t(index)].title : QString();
}

QWidget* CCoolTabCtrl::PageWindow(int index) const
{
    return index >= 0 && index < int(pages_.size()) ? pages_[std::size_t(index)].window.data() : nullptr;
}

QRect CCoolTabCtrl::TabRect(int index) const
{
    return index >= 0 && index < int(pages_.size()) ? pages_[std::size_t(index)].tab : QRect();
}

QString CCoolTabCtrl::FitTitle(const QString& title, int width) const
{
    const QFontMetrics metrics(tabFont_);
    QString text = title;
    bool shortened = false;
    // At most ten rounds of shortening run, so a very long title can still be wider than the tab.
    for (int i = 0; i < 10 && metrics.horizontalAdvance(text) > width && !text.isEmpty(); ++i) {
        text = DropTwoBytes(text);
        shortened = true;
    }
    if (shortened)
        text = DropTwoBytes(text) + QStringLiteral("...");
    return text;
}

QString CCoolTabCtrl::ShownTitle(int index) const
{
    if (index < 0 || index >= int(pages_.size()))
        return QString();
    const Page& page = pages_[std::size_t(index)];
    // These are the same deductions paintEvent applies to the title rect, so the fitted text
    // matches the space it is drawn in.
    int width = page.tab.width() - 5 - 2;
    if (!page.icon.isNull() && width > 16)
        width -= 18;
    return FitTitle(page.title, width);
}

void CCoolTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void CCoolTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    if (EraseBackground)
        p.fillRect(rect(), face);

    // The frame around the page area: white top and left, black bottom and right.
    QRect frame = pageArea_.adjusted(-(BorderStyle + 1), -(BorderStyle + 1), BorderStyle, BorderStyle);
    if (BorderStyle == 2)
        frame.adjust(1, 1, -1, -1);
    if (!pages_.empty()) {
        p.setPen(white);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(black);
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
    }

    p.setFont(tabFont_);
    for (int i = 0; i < int(pages_.size()); ++i) {
        const Page& page = pages_[std::size_t(i)];
        QRect tab = page.tab;
        if (tab.width() <= 0)
            continue;
        const bool active = i == activePage_;
        if (TabsBelow()) {
            // The active tab reaches 2 pixels up over the page frame, so it joins the page. An
            // inactive tab is one pixel shorter.
            if (active)
                tab.setTop(tab.top() - 2);
            else
                tab.setBottom(tab.bottom() - 1);
            p.fillRect(tab, face);
            p.setPen(white);
            p.drawLine(tab.topLeft(), tab.bottomLeft());
            p.setPen(shadow);
            p.drawLine(QPoint(tab.left() + 1, tab.bottom() - 1), QPoint(tab.right() - 2, tab.bottom() - 1));
            p.drawLine(QPoint(tab.right() - 1, tab.top()), QPoint(tab.right() - 1, tab.bottom() - 2));
            p.setPen(black);
            p.drawLine(QPoint(tab.left() + 1, tab.bottom()), QPoint(tab.right() - 2, tab.bottom()));
            p.drawLine(QPoint(tab.right(), tab.top()), QPoint(tab.right(), tab.bottom() - 2));
            p.drawPoint(tab.right() - 1, tab.bottom() - 1);
        } else {
            if (active)
                tab.setBottom(tab.bottom() + 1);
            p.fillRect(tab, face);
            p.setPen(white);
            p.drawLine(QPoint(tab.left(), tab.top() + 2), tab.bottomLeft());
            p.drawLine(QPoint(tab.left() + 2, tab.top()), QPoint(tab.right() - 1, tab.top()));
            p.drawPoint(tab.left() + 1, tab.top() + 1);
            p.setPen(shadow);
            p.drawLine(QPoint(tab.right() - 1, tab.top() + 1), QPoint(tab.right() - 1, tab.bottom()));
            p.setPen(black);
            p.drawLine(QPoint(tab.right(), tab.top() + 1), tab.bottomRight());
        }
        // The title is placed from page.tab.top() rather than from the adjusted tab, so raising or
        // extending the active tab does not move its text.
        QRect title(tab.left() + 5, page.tab.top() + 5, tab.width() - 5 - 2, tab.height() - 5);
        if (!page.icon.isNull() && title.width() > 16) {
            page.icon.paint(&p, QRect(title.left(), page.tab.top() + 3, 16, 16));
            title.setLeft(title.left() + 18);
        }
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownTitle(i));
    }
}

} // namespace korva
