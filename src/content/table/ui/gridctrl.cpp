/*
 * Puts GridData's drawing and state into a Qt scroll area. GridData calls back through
 * OnInvalidate, OnScrollBarsChanged, HideTitleTip and CreateInPlaceEdit, and the widget turns
 * those calls into viewport repaints, scroll-bar ranges and a CInPlaceEdit child. Scroll-bar
 * actions become SB_ codes for OnHScroll/OnVScroll, and the grid's resulting position is written
 * back to the bar. syncingBars_ stops the grid's own bar updates from being read back as user
 * scrolls. Painting renders into buffer_, which matches the viewport size, and copies only the
 * damaged rectangle to the screen. The edit commands exchange text with the system clipboard.
 */
#include "content/table/ui/gridctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "content/table/ui/inplaceedit.h"
#include "content/table/ui/titletip.h"
#include "platform/qt/qtdialogs.h"

namespace korva {

namespace {

// Alpha is dropped: only red, green and blue carry over.
ColorRef FromQColor(const QColor& c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace

// Each grid colour slot is read from the Active group of a Qt palette role. For example, Base
// becomes the window colour and Mid becomes the shadow. The constructor uses the application
// palette, and changeEvent uses the widget palette after a PaletteChange.
GridData::SystemColors CGridCtrl::PaletteColors(const QPalette& palette)
{
    SystemColors c;
    c.windowText = FromQColor(palette.color(QPalette::Active, QPalette::WindowText));
    c.window = FromQColor(palette.color(QPalette::Active, QPalette::Base));
    c.face3D = FromQColor(palette.color(QPalette::Active, QPalette::Button));
    c.shadow = FromQColor(palette.color(QPalette::Active, QPalette::Mid));
    c.highlight = FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    c.highlightText = FromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    c.highlight3D = FromQColor(palette.color(QPalette::Active, QPalette::Light));
    c.light3D = FromQColor(palette.color(QPalette::Active, QPalette::Midlight));
    c.darkShadow3D = FromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    return c;
}

CGridCtrl::CGridCtrl(QWidget* parent)
    : QAbstractScrollArea(parent), GridData(PaletteColors(QApplication::palette()))
{
    // The widget owns the dialogs object, while GridData holds only a raw pointer to it. The
    // destructor therefore clears that pointer before ownDialogs_ is destroyed.
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    SetDialogs(ownDialogs_.get());
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // The native bars start hidden. OnScrollBarsChanged switches each one on or off as GridData
    // reports.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking lets OnMouseMove run with no button held, which the divider cursor and title tips
    // depend on.
    viewport()->setMouseTracking(true);
    // paintEvent covers every pixel of the damaged rectangle from buffer_, so Qt need not erase it
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetMouseWheelLines(QApplication::wheelScrollLines());
    SetScrollBarExtent(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    titleTip_ = new CTitleTip(viewport());
    // actionTriggered fires before the bar applies the action, which lets OnBarAction substitute
    // the grid's own position.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnBarAction(false, a); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnBarAction(true, a); });
    SetClientSize(viewport()->width(), viewport()->height());
}

CGridCtrl::~CGridCtrl()
{
    // edit_ is a QPointer, so it is already null if the edit has been deleted.
    if (edit_)
        edit_->Detach();
    SetDialogs(nullptr);
}

void CGridCtrl::OnInvalidate(const Rect* rect)
{
    // A null rectangle repaints the whole viewport, while an empty one repaints nothing.
    if (!rect)
        viewport()->update();
    else if (!rect->IsEmpty())
        viewport()->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
}

void CGridCtrl::OnScrollBarsChanged()
{
    // setRange and setValue can move a bar and reach scrollContentsBy. The flag makes that call
    // return at once instead of feeding the value back to OnHScroll/OnVScroll.
    syncingBars_ = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, ScrollMax(false));
    // The page step is kept at 1 or more, so a ScrollPage of 0 gives a step of 1.
    h->setPageStep(std::max(ScrollPage(false), 1));
    h->setValue(GetScrollPos32(false));
    v->setRange(0, ScrollMax(true));
    v->setPageStep(std::max(ScrollPage(true), 1));
    v->setValue(GetScrollPos32(true));
    // Showing or hiding a bar resizes the viewport, which comes back through resizeEvent.
    setHorizontalScrollBarPolicy(HorzScrollBarShown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(VertScrollBarShown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    syncingBars_ = false;
    viewport()->update();
}

// Qt calls this whenever a bar's value changes. The deltas are ignored because the grid reads its
// positions directly, and it only acts when a bar disagrees with GridData.
void CGridCtrl::scrollContentsBy(int, int)
{
    if (syncingBars_)
        return;
    // A value the bar set by itself (a drag of the thumb that no action covered).
    if (horizontalScrollBar()->value() != GetScrollPos32(false))
        OnHScroll(SB_THUMBPOSITION, horizontalScrollBar()->value());
    if (verticalScrollBar()->value() != GetScrollPos32(true))
        OnVScroll(SB_THUMBPOSITION, verticalScrollBar()->value());
}

void CGridCtrl::OnBarAction(bool vertical, int action)
{
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // SliderNoAction and any other action fall to the default and are ignored.
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    // The position the bar proposes is used by the thumb-tracking code and ignored by the others.
    const int track = bar->sliderPosition();
    if (vertical)
        OnVScroll(code, track);
    else
        OnHScroll(code, track);
    // The bar applies its slider position after this; it is to be the grid's.
    bar->setSliderPosition(GetScrollPos32(vertical));
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // SetClientSize can show or hide a bar, which resizes the viewport and re-enters this handler.
    // sizing_ ignores that nested call.
    if (sizing_)
        return;
    sizing_ = true;
    // Any open edit is ended before the client size changes, so it is not left over a cell that
    // has moved.
    EndEditing();
    SetClientSize(viewport()->width(), viewport()->height());
    sizing_ = false;
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    const QSize size = viewport()->size();
    QRect r = event->rect();
    // buffer_ persists between paints, so normally only the event rectangle is redrawn. A size of
    // at least 1 keeps a bitmap even for a zero-sized viewport.
    if (buffer_.Width() != size.width() || buffer_.Height() != size.height()) {
        // A new buffer holds nothing yet: all of it is drawn.
        buffer_ = Bitmap(std::max(size.width(), 1), std::max(size.height(), 1), GetGridBkColor());
        r = QRect(QPoint(0, 0), size);
    }
    Painter dc(buffer_);
    // QRect's right() and bottom() are inclusive, so one is added to each. A 100x50 rectangle at
    // the origin becomes {0, 0, 100, 50}.
    OnDraw(dc, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    QPainter p(viewport());
    p.drawImage(r.topLeft(), buffer_.Image(), r);
    // The band is XORed onto the screen after the copy and is never drawn into buffer_. It is a
    // 2-pixel white line, horizontal for a row and vertical for a column.
    if (band_ >= 0) {
        // The dragged divider, inverted.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const bool rows = GetMouseMode() == MOUSE_SIZING_ROW;
        p.fillRect(rows ? QRect(0, band_, size.width(), 2) : QRect(band_, 0, 2, size.height()), Qt::white);
    }
}

void CGridCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        OnSysColorChange(PaletteColors(palette()));
}

void CGridCtrl::HideTitleTip()
{
    if (titleTip_)
        titleTip_->Hide();
}

GridEditWindow* CGridCtrl::CreateInPlaceEdit(const Rect& rect, unsigned style, int id, int row, int col,
                                             const QString& text, EditStart start)
{
    // Only one in-place edit is open at a time, so the previous one is ended before the new one is
    // made. The size is kept at least 1x1.
    if (edit_)
        edit_->EndEdit();
    auto* edit = new CInPlaceEdit(this, QRect(rect.left, rect.top, std::max(rect.Width(), 1), std::max(rect.Height(), 1)),
                                  style, id, row, col, text, start);
    edit_ = edit;
    return edit;
}

void CGridCtrl::EndEditing()
{
    // GridData's state ends first, then the widget's edit window closes.
    GridData::EndEditing();
    if (edit_)
        edit_->EndEdit();
}

void CGridCtrl::OnEndInPlaceEdit(CInPlaceEdit* edit, int row, int col, const QString& text, int key,
                                 Qt::KeyboardModifiers modifiers)
{
    // edit_ is cleared only if it is still this edit, because CreateInPlaceEdit may already have
    // stored a newer one.
    if (edit_ == edit)
        edit_ = nullptr;
    OnEndEditCell(row, col, text);
    // Key 0 (focus lost), Return and Escape reach the default branch, and editing stops.
    switch (key) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // Editing goes on in the cell the key moves to.
        OnKeyDown(key, modifiers);
        // The focus is read after OnKeyDown has moved it.
        const CCellID focus = GetFocusCell();
        OnEditCell(focus.row, focus.col, QPoint(-1, -1), EditStart::Key(key));
        break;
    }
    default: break;
    }
}

// ---- clipboard -------------------------------------------------------------------

void CGridCtrl::OnEditCopy()
{
    // Nothing is copied when CopySelectionText returns no value.
    if (const std::optional<QString> text = CopySelectionText())
        QGuiApplication::clipboard()->setText(*text);
}

void CGridCtrl::OnEditCut()
{
    if (!IsEditable())
        return;
    // The selection is copied before CutSelection clears it.
    OnEditCopy();
    CutSelection();
}

bool CGridCtrl::CanPaste() const
{
    const CCellID focus = GetFocusCell();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Pasting needs a valid focus cell, an editable grid, a focus cell without GVIS_READONLY, and
    // text on the clipboard.
    return IsValid(focus) && IsEditable() && !(GetItemState(focus.row, focus.col) & GVIS_READONLY) && data
        && data->hasText();
}

void CGridCtrl::OnEditPaste()
{
    if (!IsEditable())
        return;
    const CCellID target = PasteTarget();
    if (!IsValid(target))
        return;
    // If the open edit belongs to the target cell, the clipboard goes into the edit's text instead
    // of replacing the cell.
    if (edit_ && edit_->Row() == target.row && edit_->Col() == target.col) {
        edit_->paste();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    PasteText(target, data->text(), true);
}

void CGridCtrl::OnEditSelectAll()
{
    const CCellID focus = GetFocusCell();
    // Both notifications are sent even when the grid is not selectable.
    NotifyParent(focus.row, focus.col, LVN_ITEMCHANGING);
    if (IsSelectable())
        SelectAllCells();
    NotifyParent(focus.row, focus.col, LVN_ITEMCHANGED);
}

void CGridCtrl::PostClicked()
{
    // The signal is queued, so clicked() is emitted only after the current mouse handler has
    // returned.
    QMetaObject::invokeMethod(this, [this] { emit clicked(); }, Qt::QueuedConnection);
}

} // namespace korva
