#pragma once

#include <vector>

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QWidget>

namespace korva {

// A page host: keeps its page windows, shows exactly one of them and draws a strip
// of tabs under the pages. Pages change only when told to, by name or index; a
// click on a tab does nothing.
class CCoolTabCtrl : public QWidget {
    Q_OBJECT
public:
    enum Style : int { TabsOnTop = 1, TabsAtBottom = 2, EqualWidths = 4 };

    explicit CCoolTabCtrl(QWidget* parent = nullptr);
    ~CCoolTabCtrl() override;

    // Tabs at the bottom with equal widths; a visible child of parent at rect.
    bool Create(const QRect& rect, QWidget* parent, int id);
    // Appends a page (hidden until the layout or SetActivePage shows it). An owned
    // page is deleted with the control.
    void AddPage(QWidget* window, const QString& title, bool owned = false);
    void UpdateLayout();
    // Shows the page with exactly this title; a title no page has changes nothing.
    void SetActivePage(const QString& title);
    void SetActivePage(int index);

    int ActivePage() const { return activePage_; }
    QString ActivePageTitle() const;
    int PageCount() const { return int(pages_.size()); }
    QString PageTitle(int index) const;
    QWidget* PageWindow(int index) const;
    QRect TabRect(int index) const;
    QRect PageArea() const { return pageArea_; }
    // The title as its tab shows it, shortened with "..." when it does not fit.
    QString ShownTitle(int index) const;
    // The smallest size that shows a page whole: its controls (hidden ones too, which
    // a choice in the page shows) with the frame around the page area and the tab strip.
    QSize WholePageSize(int index) const;

    int TabStyle = TabsAtBottom;
    int BorderStyle = 1;
    bool EraseBackground = true;

Q_SIGNALS:
    // Another page is shown.
    void activePageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Page {
        QPointer<QWidget> window;
        bool owned = false;
        QString title;
        QIcon icon;
        QRect tab;
    };
    bool TabsBelow() const { return (TabStyle & TabsAtBottom) != 0; }
    QRect PageAreaOf(const QRect& client) const;
    QString FitTitle(const QString& title, int width) const;

    QFont tabFont_;
    std::vector<Page> pages_;
    int activePage_ = -1;
    QRect pageArea_;
};

} // namespace korva
