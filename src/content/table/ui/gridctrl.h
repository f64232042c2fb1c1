#pragma once

#include <memory>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

#include "content/table/griddata.h"
#include "content/table/ui/inplaceedit.h"

class QPalette;

namespace korva {

class CTitleTip;
class QtDialogs;

// The grid control: the grid's data and drawing (GridData) in a scrolling window. The
// viewport is painted through the platform painter into a bitmap, so cell text takes
// the same aliased fonts as the card pages; mouse and keyboard select, size and edit as
// a spreadsheet does; an in-place edit opens over the cell being edited and a title tip
// shows a cell's whole text when it does not fit. The owner (SetOwner) answers the
// notifications; every left click also ends in a queued clicked().
class CGridCtrl : public QAbstractScrollArea, public GridData {
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    // The system colours of a palette, as the grid uses them.
    static SystemColors PaletteColors(const QPalette& palette);

    // Edit commands and their states.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    bool CanCopy() const { return SelectedCount() > 0; }
    bool CanCut() const { return IsEditable() && SelectedCount() > 0; }
    bool CanPaste() const;
    bool CanSelectAll() const { return IsSelectable(); }

    // The open in-place edit, or null.
    CInPlaceEdit* InPlaceEdit() const { return edit_; }
    CTitleTip* TitleTip() const { return titleTip_; }
    // The in-place edit has ended with a text and the key that ended it (0: focus lost).
    void OnEndInPlaceEdit(CInPlaceEdit* edit, int row, int col, const QString& text, int key,
                          Qt::KeyboardModifiers modifiers);

    void EndEditing() override;

    // Keyboard entry points, by virtual key and by character; true when handled.
    bool OnKeyDown(int vk, Qt::KeyboardModifiers modifiers);
    void OnChar(int ch, Qt::KeyboardModifiers modifiers);
    static int VirtualKeyOf(int qtKey);

    QSize sizeHint() const override { return {320, 200}; }

signals:
    // A left click ended on a cell.
    void clicked();

protected:
    bool HasWindow() const override { return true; }
    void OnInvalidate(const Rect* rect) override;
    void OnScrollBarsChanged() override;
    void HideTitleTip() override;
    GridEditWindow* CreateInPlaceEdit(const Rect& rect, unsigned style, int id, int row, int col, const QString& text,
                                      EditStart start) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnMouseMove(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(QPoint point);
    void OnRButtonUp(QPoint point);
    void OnFixedRowClick(CCellID cell);
    void OnFixedColumnClick(CCellID cell);
    void OnAutoScroll();
    void OnBarAction(bool vertical, int action);
    QPoint RelativeTo(CCellID cell, QPoint point);
    bool InTextRect(CCellID cell, QPoint point);
    void ShowTitleTip(CCellID cell);
    void SetBand(int pos);
    void UpdateCursor();
    void PostClicked();

    std::unique_ptr<QtDialogs> ownDialogs_;
    CTitleTip* titleTip_ = nullptr;
    QPointer<CInPlaceEdit> edit_;
    Bitmap buffer_;
    QBasicTimer autoScroll_;
    bool syncingBars_ = false;
    bool sizing_ = false; // re-entry guard of resizeEvent

    bool leftButtonDown_ = false;
    bool rightButtonDown_ = false;
    QPoint leftClickDownPoint_;
    QPoint lastMousePoint_;
    CCellID leftClickDownCell_;
    // The inverted band while a divider is dragged: its position, and where the pointer
    // may go (the cursor confinement of the platform becomes a clamp).
    int band_ = -1;
    int bandMin_ = 0;
};

} // namespace korva
