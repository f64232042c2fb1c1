/*
 * Lays out and drives the property pane of a picture area whose items are captions, texts, tables
 * and pictures, each item with its own list of pages. LoadKind copies a loaded area into the
 * working copy and refills the item list, the page list and the effect controls; the operator's
 * actions write into WorkingCopy() and then Send a change code, so the owner applies the change
 * and may reload the pane. quietLists_ and LoadGuard mark changes the pane makes itself, and the
 * list handlers check them so they do not report those changes back. Item editors run through
 * runEditor_, and their messages come back through windowProc as change codes. Page rows are
 * PageRow items that read from the item's page list, which rows_ shares.
 */
#include "content/picture/ui/photopro.h"

#include <algorithm>
#include <limits>

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include "content/picture/itemfiles.h"
#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "content/table/ui/phototable.h"
#include "content/text/ui/panecommon.h"
#include "content/text/ui/paneeffectblock.h"
#include "effects/ui/treecombobox.h"
#include "platform/atoi.h"
#include "platform/dialogs.h"
#include "platform/ownedbuffer.h"
#include "shell/projectmodel.h"
#include "shell/ui/widgets/arrowkeys.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Change codes of UM_PHOTOPRO the pane sends besides the property column's.
enum Code : int {
    EntryEffectCode = 2731,
    EntrySpeedCode = 2732,
    StayCode = 2733,
    // windowProc relays the editors' init and changed messages as these codes; AddRichTextItem
    // sends the closed code once its editor has returned.
    TextInitCode = 2735,
    TextChangedCode = 2737,
    TextClosedCode = 2739,
    BackColourCode = 2743,
    VAlignCode = 2744,
    PictureCode = 2755,
    TableCode = 2775,
    CaptionInitCode = 2795,
    CaptionChangedCode = 2797,
    CaptionClosedCode = 2799,
    EntryOnCode = 2802,
    ExitOnCode = 2803,
    ExitEffectCode = 2804,
    ExitSpeedCode = 2805,
    SelectItemCode = 2814,
    PagesCode = 2815,
    BeforeModifyCode = 2816,
    AfterModifyCode = 2817,
    DeleteCode = 2818,
    UpCode = 2819,
    DownCode = 2820,
    SpacingCode = 2822,
};

// Text slots: new item names, kind words, page rows.
constexpr int CaptionNameSlot = 260;
constexpr int TextNameSlot = 261;
constexpr int TableNameSlot = 262;
constexpr int PictureNameSlot = 263;
constexpr int PageRowSlot = 264;
constexpr int FirstHeaderSlot = 265;
constexpr int SlowestSlot = 288;
constexpr int FastestSlot = 289;
constexpr int FirstKindWordSlot = 290;
constexpr int PageWordSlots[2] = {294, 295};

// Pause between BeforeModifyCode and opening the editor, taken through wait_, which by default
// sleeps the calling thread.
constexpr int ModifyWaitMs = 100;

// The base pane's layout: the message the change codes travel in, the ids of the name and geometry
// edits, the on-change flags for y and height, the border block's seven codes and the label table.
ClockPaneLayout PhotoLayout()
{
    ClockPaneLayout s;
    s.message = UM_PHOTOPRO;
    s.nameId = 1034;
    s.xId = 1035;
    s.yId = 1036;
    s.widthId = 1037;
    s.heightId = 1048;
    s.yOnChange = true;
    s.heightOnChange = true;
    const int border[7] = {2745, 2746, 2747, 2748, 2749, 2750, 2751};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 810}, {1183, 811}, {1184, 812}, {1204, 813}, {1186, 814}, {1187, 815}, {1188, 816},
                {1254, 817}, {1255, 818}, {1242, 819}, {1247, 820}, {1067, 821}, {1064, 822}, {1065, 823},
                {1168, 824}, {1010, 825}, {1066, 826}, {1011, 827}, {1012, 828}, {1256, 829}, {1016, 830},
                {1258, 833}, {1334, 835}, {1200, 836}, {1202, 837}};
    return s;
}

// The object name joins the id with "up" or "down", so two arrows given one id still differ: id
// 1166 gives "c1166up" and "c1166down".
QToolButton* MakeArrow(QWidget* pane, int id, bool up, QRect geometry)
{
    auto* b = new QToolButton(pane);
    b->setObjectName(QStringLiteral("c%1%2").arg(id).arg(up ? QStringLiteral("up") : QStringLiteral("down")));
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRepeat(true);
    b->setGeometry(geometry);
    return b;
}

// Puts back the earlier blocking state rather than unblocking, so a call inside another blocked
// stretch leaves that block in place.
void Quietly(QWidget* w, const std::function<void()>& change)
{
    const bool was = w->blockSignals(true);
    change();
    w->blockSignals(was);
}

// 0 shows the fastest word and 16 the slowest; any other value shows as its number, so 5 gives
// "5".
QString SpeedText(std::int32_t speed)
{
    if (speed == 0)
        return UiTexts().Text(FastestSlot);
    if (speed == 16)
        return UiTexts().Text(SlowestSlot);
    return QString::number(speed);
}

// A page's row in the page list: its texts and its first tick are made from the page's
// settings when the list asks for them (only the rows it shows), not set on each of an
// item's thousands of rows at every reload of the pane.
class PageRow final : public QTreeWidgetItem {
public:
    // Copies the five effect values it shows out of the page; the pickers are kept only to turn
    // effect codes into names, and data() uses them, so they must outlive the row.
    PageRow(int number, const PINGDATA& page, bool ticked, const CTreeComboBox* entry, const CTreeComboBox* exit)
        : number_(number), ticked_(ticked), entry_(entry), exit_(exit), entryEffect_(page.EntryEffect),
          entrySpeed_(page.EntrySpeed), stay_(page.StayTime), exitEffect_(page.ExitEffect), exitSpeed_(page.ExitSpeed)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::CheckStateRole && column == 0) {
            // As the item's selection says until the user ticks it otherwise.
            const QVariant set = QTreeWidgetItem::data(column, role);
            // QTreeWidgetItem holds a check state only once one has been set, so an invalid value
            // means the row has not been ticked or unticked yet.
            return set.isValid() ? set : QVariant(int(ticked_ ? Qt::Checked : Qt::Unchecked));
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QTreeWidgetItem::data(column, role);
        // Columns: the row number, the entry effect's name, entry speed, stay divided by 1000 and
        // truncated (2500 shows 2), the exit effect's name, exit speed. A code the picker cannot
        // name shows empty.
        switch (column) {
        case 0:
            return UiTexts().Format(PageRowSlot, {number_});
        case 1:
            return entry_->NameOfCode(entryEffect_).value_or(QString());
        case 2:
            return SpeedText(entrySpeed_);
        case 3:
            return QString::number(stay_ / 1000);
        case 4:
            return exit_->NameOfCode(exitEffect_).value_or(QString());
        case 5:
            return SpeedText(exitSpeed_);
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

private:
    // One-based: the row index plus one, as FillPageRows passes it.
    int number_;
    bool ticked_;
    const CTreeComboBox* entry_;
    const CTreeComboBox* exit_;
    std::int32_t entryEffect_;
    std::int32_t entrySpeed_;
    std::int32_t stay_;
    std::int32_t exitEffect_;
    std::int32_t exitSpeed_;
};

} // namespace

// Hands the base a new CPhotoCrol; the editors run through runEditor_ (modal exec by default) and
// the modify pause through wait_ (a thread sleep by default), and the rest of the pane calls these
// two members rather than exec or sleep directly.
CPhotopro::CPhotopro(const QString& programFolder, QWidget* parent)
    : CClockPane(PhotoLayout(), std::make_unique<CPhotoCrol>(), programFolder, parent),
      runEditor_([](QDialog& editor) { editor.exec(); }),
      wait_([](int ms) { QThread::msleep(ms); })
{
    BuildPropertyColumn();
    BuildEditArea();
    BuildPageList();

    PaneEffectBlock::Codes codes{EntryEffectCode, EntrySpeedCode, StayCode, EntryOnCode,
                                 ExitOnCode,      ExitEffectCode, ExitSpeedCode};
    PaneEffectBlock::Texts texts;
    texts.frameId = 1258;
    texts.exitPickerId = 1043;
    texts.fastestSlot = FastestSlot;
    texts.slowestSlot = SlowestSlot;
    texts.exitLabel = QStringLiteral("退出特技");
    texts.entrySlot = 838;
    texts.exitSlot = 839;
    texts.exitSpeedSlot = 835;
    const QRect frame(906, 2, 226, 202);
    // The block writes what its controls show into shown_ and reports each change through
    // SendEffect, which copies shown_ into the working copy.
    effects_ = new PaneEffectBlock(this, frame, codes, texts, shown_, [this](int code) { SendEffect(code); });
    // Room for the stay arrows beside the stay edit.
    if (QWidget* stay = Control(1044))
        stay->setGeometry(frame.x() + 82, frame.y() + 96, 52, 22);
    if (QWidget* seconds = Control(1202))
        seconds->move(frame.x() + 158, frame.y() + 98);
    stayUp_ = MakeArrow(this, 1166, true, {frame.x() + 136, frame.y() + 95, 18, 12});
    stayDown_ = MakeArrow(this, 1166, false, {frame.x() + 136, frame.y() + 107, 18, 12});
    connect(stayUp_, &QToolButton::clicked, this, [this] { OnStayArrow(1); });
    connect(stayDown_, &QToolButton::clicked, this, [this] { OnStayArrow(-1); });
    // The filter lets eventFilter follow the edit's enabled state onto the two arrows.
    if (QWidget* stay = Control(1044)) {
        stay->installEventFilter(this);
        StepWithArrowKeys(*stay, *stayUp_, *stayDown_);
    }

    BuildBorderBlock({1138, 2});

    ApplyTexts();
    StartEffects();
}

CPhotopro::~CPhotopro() = default;

// Button placement: x = 386 + 96 × column and y = 34 + 29 × row, so Modify at column 1, row 0 sits
// at (482, 34) and Move down at column 1, row 3 at (482, 121).
void CPhotopro::BuildEditArea()
{
    const QRect edit(206, 2, 380, 202);
    Make<QGroupBox>(1188, edit);
    Make<QGroupBox>(1254, {212, 18, 368, 136});
    items_ = Make<QListWidget>(1030, {220, 36, 160, 112});
    const struct {
        int id;
        int column;
        int row;
        void (CPhotopro::*handler)();
    } buttons[] = {{1067, 0, 0, &CPhotopro::OnAddCaption}, {1064, 0, 1, &CPhotopro::OnAddText},
                   {1065, 0, 2, &CPhotopro::OnAddTable},   {1168, 0, 3, &CPhotopro::OnAddPicture},
                   {1066, 1, 0, &CPhotopro::OnModify},     {1010, 1, 1, &CPhotopro::OnDelete},
                   {1011, 1, 2, &CPhotopro::OnMoveUp},     {1012, 1, 3, &CPhotopro::OnMoveDown}};
    for (const auto& b : buttons) {
        auto* button = Make<QPushButton>(b.id, {386 + 96 * b.column, 34 + 29 * b.row, 90, 26});
        connect(button, &QAbstractButton::clicked, this, b.handler);
    }
    connect(items_, &QListWidget::currentRowChanged, this, &CPhotopro::OnItemSelected);
    // A double-click edits the item just as the Modify button does.
    connect(items_, &QListWidget::itemDoubleClicked, this, &CPhotopro::OnModify);

    Make<QGroupBox>(1255, {212, 158, 368, 42});
    Make<QLabel>(1242, {222, 174, 44, 20});
    spacing_ = Make<QLineEdit>(1171, {268, 172, 48, 22});
    spacingUp_ = MakeArrow(this, 1176, true, {318, 171, 18, 12});
    spacingDown_ = MakeArrow(this, 1176, false, {318, 183, 18, 12});
    Make<QLabel>(1247, {340, 174, 30, 20});
    // textEdited comes only from the operator's typing, not from setText, so the arrows' own
    // setText never reaches OnSpacing.
    connect(spacing_, &QLineEdit::textEdited, this, &CPhotopro::OnSpacing);
    connect(spacingUp_, &QToolButton::clicked, this, [this] { OnSpacingArrow(1); });
    connect(spacingDown_, &QToolButton::clicked, this, [this] { OnSpacingArrow(-1); });
    StepWithArrowKeys(*spacing_, *spacingUp_, *spacingDown_);
}

// A tick change and a move of the current row both go to OnPageChanged, which tells them apart by
// whether the ticked set changed.
void CPhotopro::BuildPageList()
{
    Make<QGroupBox>(1256, {592, 2, 308, 202});
    pages_ = Make<QTreeWidget>(1031, {600, 20, 292, 150});
    pages_->setColumnCount(6);
    pages_->setRootIsDecorated(false);
    pages_->setSelectionMode(QAbstractItemView::SingleSelection);
    pages_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pages_->setAllColumnsShowFocus(true);
    pages_->header()->setSectionsMovable(true);
    pages_->header()->setStretchLastSection(false);
    pages_->setColumnWidth(0, 70);
    for (int c = 1; c < 6; ++c)
        pages_->setColumnWidth(c, 80);
    allPages_ = Make<QCheckBox>(1016, {600, 176, 200, 22});
    // itemChanged passes the changed row, which OnPageChanged uses both for its page number and
    // for its index into rows_.
    connect(pages_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { OnPageChanged(row); });
    connect(pages_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { OnPageChanged(row); });
    connect(allPages_, &QCheckBox::clicked, this, &CPhotopro::OnAllPages);
}

// The block starts under a LoadGuard, then the entry picker is cleared and set to the first name
// of its effect list when the list has any; spacing stays off until an item that has it loads.
void CPhotopro::StartEffects()
{
    const LoadGuard guard(*this);
    effects_->Start();
    // The entry picker starts on the first name of its list.
    CTreeComboBox* entry = effects_->EntryPicker();
    entry->clear();
    if (!entry->EffectList.empty())
        entry->SelectItemByText(entry->EffectList.front().EffectName);
    SetSpacingEnabled(false);
}

// Six headings: four from the slots that follow FirstHeaderSlot, then the exit effect and exit
// speed headings.
void CPhotopro::ApplyKindTexts()
{
    QStringList headers;
    for (int i = 0; i < 4; ++i)
        headers << UiTexts().Text(FirstHeaderSlot + i);
    headers << UiTexts().Text(msg::ExitEffectHeading) << UiTexts().Text(msg::ExitSpeedHeading);
    pages_->setHeaderLabels(headers);
    // The columns as their headings at least: the stay time shows whole beside them.
    const QHeaderView* header = pages_->header();
    FitNumberColumn();
    for (int c = 1; c < pages_->columnCount(); ++c)
        pages_->setColumnWidth(c, std::max(80, header->sectionSizeHint(c)));
    // The box is ticked with its signals blocked, so no handler hears of it.
    Quietly(allPages_, [this] { allPages_->setChecked(true); });
    for (QToolButton* arrow : {spacingUp_, stayUp_})
        if (arrow)
            arrow->setAccessibleName(UiTexts().Text(msg::IncreaseButton));
    // The decrease arrows get their own accessible name, so a screen reader can tell the two
    // arrows of one edit apart.
    for (QToolButton* arrow : {spacingDown_, stayDown_})
        if (arrow)
            arrow->setAccessibleName(UiTexts().Text(msg::DecreaseButton));
    if (effects_)
        effects_->ApplyTexts();
}

void CPhotopro::ApplyLedType(int ledType)
{
    effects_->ApplyLedType(ledType);
}

bool CPhotopro::eventFilter(QObject* watched, QEvent* event)
{
    // The stay arrows are usable exactly when the stay edit is.
    if (event->type() == QEvent::EnabledChange && watched == Control(1044)) {
        const bool on = Control(1044)->isEnabled();
        stayUp_->setEnabled(on);
        stayDown_->setEnabled(on);
    }
    // The filter only watches: every event still goes on to the base.
    return CClockPane::eventFilter(watched, event);
}

// Background colour and vertical alignment arrive in lParam and go into the working copy before
// their code is sent; every message, handled here or not, then reaches the base.
LRESULT CPhotopro::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_ADDPICTURES:
        // A null list is ignored; each path becomes its own picture item, in the list's order.
        if (const auto* paths = fromLParam<QStringList>(lParam))
            for (const QString& path : *paths)
                AddPicture(path);
        break;
    case UM_CAPTIONINIT:
        Relay(CaptionInitCode);
        break;
    case UM_CAPTIONCHANGED:
        Relay(CaptionChangedCode);
        break;
    case UM_TEXTINIT:
        Relay(TextInitCode);
        break;
    case UM_TEXTCHANGED:
        Relay(TextChangedCode);
        break;
    case UM_CAPTIONBKCOLOR:
    case UM_TEXTBKCOLOR:
        WorkingCopy().BackColor = std::int32_t(lParam);
        Relay(BackColourCode);
        break;
    case UM_TEXTVALIGN:
        WorkingCopy().VAlign = std::int32_t(lParam);
        Relay(VAlignCode);
        break;
    default:
        break;
    }
    return CClockPane::windowProc(message, wParam, lParam);
}

void CPhotopro::Relay(int code)
{
    Send(code);
}

// A PreviewRunning test, when set, decides; otherwise the view window is asked when it is a
// ProjectModel, and any other view counts as not running.
bool CPhotopro::IsPreviewRunning() const
{
    if (PreviewRunning)
        return PreviewRunning();
    const auto* model = dynamic_cast<const ProjectModel*>(copy_->ViewWindow);
    return model && model->PreviewRunning.load();
}

// Kinds recorded at load or when an item is added come first. An unknown name falls back to the
// four kind words: slot FirstKindWordSlot + i gives kind value i + 1, and a name holding two words
// takes the earlier slot's kind.
PhotoItemKind CPhotopro::KindOf(const QString& itemName) const
{
    if (const auto it = kinds_.find(itemName); it != kinds_.end())
        return it->second;
    for (int i = 0; i < 4; ++i) {
        const QString word = UiTexts().Text(FirstKindWordSlot + i);
        if (!word.isEmpty() && itemName.contains(word))
            return PhotoItemKind(i + 1);
    }
    return PhotoItemKind::None;
}

void CPhotopro::EnableItemButtons(bool enable)
{
    // The move buttons are not in this list and keep their state through a preview.
    for (int id : {1066, 1067, 1064, 1065, 1168, 1010})
        if (QWidget* w = Control(id))
            w->setEnabled(enable);
}

void CPhotopro::SetSpacingEnabled(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{spacing_, spacingUp_, spacingDown_})
        w->setEnabled(enable);
}

void CPhotopro::LoadKind(const CControlWindow& loaded)
{
    // A static_cast: the caller must pass a CPhotoCrol.
    const auto& area = static_cast<const CPhotoCrol&>(loaded);
    CPhotoCrol& copy = WorkingCopy();
    // Read once, so every control enabled below agrees on the preview state.
    const bool preview = IsPreviewRunning();

    // 2-3. Buttons by the preview; the area's place and size.
    EnableItemButtons(!preview);
    copy.Width = area.Width;
    copy.Height = area.Height;
    copy.ScreenPos = area.ScreenPos;
    copy.ProgramPos = area.ProgramPos;

    // The kinds of the area's items are the arrays holding them.
    kinds_.clear();
    // emplace keeps the first kind when two arrays hold the same name.
    for (const auto& item : area.CaptionItems)
        kinds_.emplace(item->ItemName, PhotoItemKind::Caption);
    for (const auto& item : area.TextItems)
        kinds_.emplace(item->ItemName, PhotoItemKind::Text);
    for (const auto& item : area.PictureItems)
        kinds_.emplace(item->ItemName, PhotoItemKind::Picture);
    for (const auto& item : area.TableItems)
        kinds_.emplace(item->ItemName, PhotoItemKind::Table);

    // 4. The item list in play order, the current item selected.
    {
        // quietLists_ is set during the refill and the new current row, so OnItemSelected sends
        // nothing for them.
        const QScopedValueRollback quiet(quietLists_, true);
        QStringList shown;
        for (int i = 0; i < items_->count(); ++i)
            shown << items_->item(i)->text();
        // Refilled only when it changed: a reload may come from the list's own handler.
        if (shown != area.PlayOrder) {
            items_->clear();
            items_->addItems(area.PlayOrder);
        }
        // indexOf gives -1 when the current name is not in the play order, which leaves no row
        // current.
        items_->setCurrentRow(int(area.PlayOrder.indexOf(area.CurrentItemName)));
        lastSelected_ = area.CurrentItemName;
    }

    // 5. Effect controls only with items to play.
    const bool anyItems = !area.PlayOrder.isEmpty();
    for (int id : {1328, 1329, 1332, 1043, 1333, 1330, 1044})
        if (QWidget* w = Control(id))
            w->setEnabled(anyItems);

    // 6-7.
    captionCounter_ = int(area.CaptionItems.size());
    textCounter_ = int(area.TextItems.size());
    pictureCounter_ = int(area.PictureItems.size());
    tableCounter_ = int(area.TableItems.size());
    SetSpacingEnabled(false);
    {
        const QScopedValueRollback quiet(quietLists_, true);
        pages_->clear();
    }
    // The rows may hold the last of an edit's old pages: they go by another thread,
    // as the area's own do, since unmapping them costs the window's thread.
    if (rows_)
        ReleaseElsewhere(std::exchange(rows_, nullptr));
    // No rows and no loaded page until a found item fills them below.
    rowCount_ = 0;
    loadedPage_ = -1;

    // 8. The current item. Its page list is shared, not copied: a copy of thousands of
    // pages touched each page's count, cold after a rebuild by other work.
    const QString& name = area.CurrentItemName;
    std::shared_ptr<const ItemPageList> pages;
    // The largest size_t lets FillPageRows show every page; a picture sets 1.
    std::size_t shownPages = std::numeric_limits<std::size_t>::max();
    bool found = false;
    // found records that an item matching the current name was seen, the only case in which the
    // page list is filled.
    auto takeCommon = [&](const QString& selection, const QString& path) {
        copy.PageSelection = selection;
        copy.ParsePageSelection(selection);
        copy.FilePath = path;
        found = true;
    };
    // Spacing is switched on only outside a preview.
    auto takeSpacing = [&](std::int32_t spacing, std::int32_t back) {
        spacingCounter_ = spacing;
        spacing_->setText(QString::number(spacing));
        copy.CharSpacing = spacing;
        copy.BackColor = back;
        if (!preview)
            SetSpacingEnabled(true);
    };
    // The loops do not stop at the first match, so when two items share a name the last one's
    // values stay.
    switch (KindOf(name)) {
    case PhotoItemKind::Caption:
        // Only captions load the area's own effect values here; for every kind, a current page in
        // range later replaces them through ShowPage.
        effects_->Load({area.EntryOn, area.EntryEffect, area.EntrySpeed, area.StayTime, area.ExitOn, area.ExitEffect,
                        area.ExitSpeed});
        if (!preview)
            SetSpacingEnabled(true);
        for (const auto& item : area.CaptionItems) {
            if (item->ItemName != name)
                continue;
            takeCommon(item->PageSelection, item->FilePath);
            takeSpacing(item->CharSpacing, item->BackColor);
            // PageMode picks the list: 1 takes ScrollPages, 2 takes Pages, and any other value
            // leaves no rows.
            if (item->PageMode == 1)
                pages = item->ScrollPages.Get();
            else if (item->PageMode == 2)
                pages = item->Pages.Get();
            else
                pages.reset();
        }
        break;
    case PhotoItemKind::Text:
        for (const auto& item : area.TextItems) {
            if (item->ItemName != name)
                continue;
            takeCommon(item->PageSelection, item->FilePath);
            takeSpacing(item->CharSpacing, item->BackColor);
            copy.VAlign = item->VAlign;
            pages = item->Pages.Get();
        }
        break;
    case PhotoItemKind::Picture:
        for (const auto& item : area.PictureItems) {
            if (item->ItemName != name)
                continue;
            takeCommon(item->PageSelection, item->FilePath);
            pages = item->Page.Get();
            // A picture shows at most one page row.
            shownPages = 1;
        }
        break;
    case PhotoItemKind::Table:
        for (const auto& item : area.TableItems) {
            if (item->ItemName != name)
                continue;
            takeCommon(item->PageSelection, item->FilePath);
            pages = item->Pages.Get();
        }
        break;
    case PhotoItemKind::None:
        // No item: the area's own spacing, never the one the last area showed.
        spacingCounter_ = area.CharSpacing;
        spacing_->setText(QString::number(area.CharSpacing));
        break;
    }
    if (found) {
        // The page list moves into FillPageRows, which keeps it in rows_.
        FillPageRows(std::move(pages), shownPages, copy.SelectedPages);
        // The page the canvas shows, selected; its settings in the effect controls.
        if (area.CurrentPage >= 0 && std::size_t(area.CurrentPage) < rowCount_) {
            loadedPage_ = area.CurrentPage;
            ShowPage((*rows_)[std::size_t(area.CurrentPage)]);
            copy.CurrentPage = area.CurrentPage;
            const QScopedValueRollback quiet(quietLists_, true);
            pages_->setCurrentItem(pages_->topLevelItem(area.CurrentPage));
        }
        // The selection is read back from the ticks, so it takes TickedPages' "n|" form whatever
        // form it was loaded in.
        tickedPages_ = TickedPages();
        copy.PageSelection = tickedPages_;
    }
}

// rowCount_ is the smaller of shown and the list's size, and 0 with no list: shown 1 with 40 pages
// gives one row.
void CPhotopro::FillPageRows(std::shared_ptr<const ItemPageList> pages, std::size_t shown,
                             const std::vector<std::int32_t>& ticked)
{
    const QScopedValueRollback quiet(quietLists_, true);
    const CTreeComboBox* entry = effects_->EntryPicker();
    const CTreeComboBox* exit = effects_->ExitPicker();
    rows_ = std::move(pages);
    rowCount_ = rows_ ? std::min(shown, rows_->size()) : 0;
    // Made apart and added at once: a row filled in the list tells the view of every
    // field it is given.
    std::vector<bool> tick(rowCount_);
    // Ticked indices outside 0 to rowCount_ − 1 are dropped, and a duplicate just ticks its row
    // again.
    for (const std::int32_t k : ticked)
        if (k >= 0 && std::size_t(k) < tick.size())
            tick[std::size_t(k)] = true;
    QList<QTreeWidgetItem*> made;
    made.reserve(qsizetype(rowCount_));
    for (std::size_t k = 0; k < rowCount_; ++k) {
        auto* row = new PageRow(int(k + 1), (*rows_)[k], tick[k], entry, exit);
        made.push_back(row);
        // Every row can be ticked by the operator; the flag is set before the row enters the view.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    }
    pages_->addTopLevelItems(made);
    FitNumberColumn();
}

// The number column as wide as its heading or four digits, and as its rows: a row's
// check box and "第1内容" never leave its text cut away.
void CPhotopro::FitNumberColumn()
{
    const QHeaderView* header = pages_->header();
    // At least four digits' width plus 12 pixels, even when the heading is narrower.
    const int heading =
        std::max(header->sectionSizeHint(0), header->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    int rows = -1;
    if (const int count = pages_->topLevelItemCount(); count > 0) {
        // The rows differ in their number alone: the last row with every digit the
        // font's widest is as wide as any row can be, where measuring the rows one by
        // one held the window for an item of thousands of pages.
        const QModelIndex last = pages_->model()->index(count - 1, 0);
        const QFontMetrics metrics = pages_->fontMetrics();
        QChar widest = QLatin1Char('0');
        // Ties keep the earlier digit, with '0' tried first.
        for (char digit = '1'; digit <= '9'; ++digit)
            if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
                widest = QLatin1Char(digit);
        const QString lastText = last.data().toString();
        QString widestText = lastText;
        for (QChar& c : widestText)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                c = widest;
        // The last row's size hint plus the extra width its text would take with every digit the
        // widest, never less than the hint: if the widest digit is 2 pixels wider than each of two
        // digits in the text, 4 pixels are added.
        rows = pages_->sizeHintForIndex(last).width() +
               std::max(0, metrics.horizontalAdvance(widestText) - metrics.horizontalAdvance(lastText));
    }
    pages_->setColumnWidth(0, std::max(heading, rows));
}

// Zero-based indices of the ticked rows, each followed by '|': rows 0 and 2 ticked give "0|2|",
// and none gives an empty string.
QString CPhotopro::TickedPages() const
{
    QString text;
    for (int r = 0; r < pages_->topLevelItemCount(); ++r)
        if (pages_->topLevelItem(r)->checkState(0) == Qt::Checked)
            text += QStringLiteral("%1|").arg(r);
    return text;
}

// The guard covers the block's load, the same way the pane's other self-made changes are covered.
void CPhotopro::ShowPage(const PINGDATA& page)
{
    const LoadGuard guard(*this);
    effects_->Load(EffectSettings::From(page));
}

void CPhotopro::SendEffect(int code)
{
    // What the controls show goes with every effect code, the group codes too.
    CPhotoCrol& copy = WorkingCopy();
    copy.EntryOn = shown_.EntryOn;
    copy.EntryEffect = shown_.EntryEffect;
    copy.EntrySpeed = shown_.EntrySpeed;
    copy.StayTime = shown_.StayTime;
    copy.ExitOn = shown_.ExitOn;
    copy.ExitEffect = shown_.ExitEffect;
    copy.ExitSpeed = shown_.ExitSpeed;
    // While loading, the working copy still takes the values, but no code goes out.
    if (!Loading())
        Send(code);
}

// Rows whose entry effect has no name in the picker are passed over.
void CPhotopro::OnPageChanged(QTreeWidgetItem* row)
{
    if (Loading() || quietLists_ || !row || row->text(1).isEmpty())
        return;
    CPhotoCrol& copy = WorkingCopy();
    tickedPages_ = TickedPages();
    // An unchanged tick set means the current row moved rather than a box changed.
    if (tickedPages_ == copy.PageSelection) {
        // A selection, not a tick: the page becomes the current one and shows its settings.
        QString number = row->text(0);
        for (int slot : PageWordSlots) {
            const QString word = UiTexts().Text(slot);
            if (!word.isEmpty())
                number.remove(word);
        }
        // The row text without its page words is read as a one-based number, so a row numbered 3
        // makes page 2 current; a number below 1 or one that cannot be read makes it page 0.
        const int n = AsciiToInt(number.trimmed());
        copy.CurrentPage = n < 1 ? 0 : n - 1;
        const int index = pages_->indexOfTopLevelItem(row);
        if (index >= 0 && std::size_t(index) < rowCount_)
            ShowPage((*rows_)[std::size_t(index)]);
    }
    // The selection is stored and PagesCode sent for a tick and for a move alike.
    copy.PageSelection = tickedPages_;
    Send(PagesCode);
}

// Every row is ticked or unticked quietly, so OnPageChanged stays silent and only one PagesCode
// goes out for the whole list.
void CPhotopro::OnAllPages()
{
    const bool tick = allPages_->isChecked();
    {
        const QScopedValueRollback quiet(quietLists_, true);
        for (int r = 0; r < pages_->topLevelItemCount(); ++r)
            pages_->topLevelItem(r)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    }
    tickedPages_ = TickedPages();
    WorkingCopy().PageSelection = tickedPages_;
    Send(PagesCode);
}

// Picking a different item drops the old item's page selection and unticks the all-pages box;
// picking the same item again keeps both.
void CPhotopro::OnItemSelected()
{
    if (Loading() || quietLists_)
        return;
    const QListWidgetItem* item = items_->currentItem();
    if (!item)
        return;
    CPhotoCrol& copy = WorkingCopy();
    copy.CurrentItemName = item->text();
    if (copy.CurrentItemName != lastSelected_) {
        copy.PageSelection.clear();
        copy.SelectedPages.clear();
        tickedPages_.clear();
        Quietly(allPages_, [this] { allPages_->setChecked(false); });
        lastSelected_ = copy.CurrentItemName;
    }
    Send(SelectItemCode);
}

// The counter is used and then advanced: a counter of 2 gives the name made with 2 and leaves 3.
QString CPhotopro::NextName(int formatSlot, int& counter)
{
    return UiTexts().Format(formatSlot, {counter++});
}

// Quiet, so the new current row does not send SelectItemCode from OnItemSelected.
void CPhotopro::AppendAndSelect(const QString& name)
{
    const QScopedValueRollback quiet(quietLists_, true);
    items_->addItem(name);
    items_->setCurrentRow(items_->count() - 1);
}

void CPhotopro::AddPicture(const QString& path)
{
    const QString name = NextName(PictureNameSlot, pictureCounter_);
    // The kind is recorded first, so KindOf knows the item even when its name holds no kind word.
    kinds_[name] = PhotoItemKind::Picture;
    AppendAndSelect(name);
    CPhotoCrol& copy = WorkingCopy();
    copy.CurrentItemName = name;
    copy.FilePath = path;
    Send(PictureCode);
}

void CPhotopro::OnAddCaption()
{
    AddRichTextItem(PhotoItemKind::Caption);
}

void CPhotopro::OnAddText()
{
    AddRichTextItem(PhotoItemKind::Text);
}

// The counter advances only once the item file path is found, so after a failed add the next
// attempt reuses the same number.
void CPhotopro::AddRichTextItem(PhotoItemKind kind)
{
    const bool caption = kind == PhotoItemKind::Caption;
    int& counter = caption ? captionCounter_ : textCounter_;
    const QString name = UiTexts().Format(caption ? CaptionNameSlot : TextNameSlot, {counter});
    const QString file = ItemFilePath(name, QStringLiteral(".rtf"));
    if (file.isEmpty()) {
        PaneDialogs().MessageBox(UiTexts().Text(msg::NoItemFolder),
                                 QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return;
    }
    ++counter;
    kinds_[name] = kind;
    CPhotoCrol& copy = WorkingCopy();
    copy.CurrentItemName = name;
    copy.FilePath = file;
    AppendAndSelect(name);
    // By default the editor runs modally; its init and changed messages come through windowProc
    // while it is open, and the closed code goes out only after it returns.
    RunRichTextEditor(kind, false);
    Send(caption ? CaptionClosedCode : TextClosedCode);
}

void CPhotopro::OnAddTable()
{
    const QString name = UiTexts().Format(TableNameSlot, {tableCounter_});
    const QString file = ItemFilePath(name, QStringLiteral(".tbe"));
    if (file.isEmpty()) {
        PaneDialogs().MessageBox(UiTexts().Text(msg::NoItemFolder),
                                 QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return;
    }
    ++tableCounter_;
    kinds_[name] = PhotoItemKind::Table;
    // FilePath is set before the editor reads it and set again afterwards, together with the name
    // TableCode reports.
    WorkingCopy().FilePath = file;
    AppendAndSelect(name);
    RunTableEditor(false);
    WorkingCopy().CurrentItemName = name;
    WorkingCopy().FilePath = file;
    Send(TableCode);
}

void CPhotopro::OnAddPicture()
{
    FileRequest request;
    request.folder = StartFolder();
    request.filters = {QStringLiteral("JPG Files (*.jpg *.gif *.bmp)"), QStringLiteral("All Files (*.*)")};
    const std::optional<QString> path = PaneDialogs().OpenFile(request);
    // A cancelled dialog adds nothing.
    if (!path)
        return;
    AddPicture(*path);
}

// The editor is destroyed when this returns; with the default runEditor_ that is after it has
// closed. A new item keeps the editor's defaults, and only a modify passes the background colour,
// the "Modify" mode and, for text, the vertical alignment.
void CPhotopro::RunRichTextEditor(PhotoItemKind kind, bool modify)
{
    const CPhotoCrol& copy = WorkingCopy();
    std::unique_ptr<PhotoEditorDialog> editor;
    if (kind == PhotoItemKind::Caption) {
        editor = std::make_unique<CPhotoCaption>(&PaneDialogs(), window());
    } else {
        auto text = std::make_unique<CPhotoText>(&PaneDialogs(), window());
        if (modify)
            text->VAlign = copy.VAlign;
        editor = std::move(text);
    }
    editor->FilePath = copy.FilePath;
    editor->AreaWidth = copy.Width;
    editor->AreaHeight = copy.Height;
    editor->Owner = this;
    if (modify) {
        editor->BackColor = ColorRef(copy.BackColor);
        editor->Mode = QStringLiteral("Modify");
    }
    runEditor_(*editor);
}

void CPhotopro::RunTableEditor(bool modify)
{
    // The table editor lives on the stack for as long as runEditor_ runs it.
    CPhotoTable editor(&PaneDialogs(), window());
    editor.FilePath = WorkingCopy().FilePath;
    if (modify)
        editor.Mode = QStringLiteral("Modify");
    runEditor_(editor);
}

void CPhotopro::OnModify()
{
    const QListWidgetItem* item = items_->currentItem();
    if (items_->count() == 0 || !item)
        return;
    CPhotoCrol& copy = WorkingCopy();
    const QString name = item->text();
    copy.CurrentItemName = name;
    const PhotoItemKind kind = KindOf(name);
    switch (kind) {
    case PhotoItemKind::Caption:
    case PhotoItemKind::Text:
    case PhotoItemKind::Table: {
        // The editor works on the item's own file in the private folder, whatever
        // path the item came with.
        const QString file =
            ItemFilePath(name, kind == PhotoItemKind::Table ? QStringLiteral(".tbe") : QStringLiteral(".rtf"));
        if (file.isEmpty()) {
            PaneDialogs().MessageBox(UiTexts().Text(msg::NoItemFolder),
                                     QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
            return;
        }
        copy.FilePath = file;
        // The owner hears BeforeModifyCode and gets the pause before the editor opens.
        Send(BeforeModifyCode);
        if (wait_)
            wait_(ModifyWaitMs);
        if (kind == PhotoItemKind::Table)
            RunTableEditor(true);
        else
            RunRichTextEditor(kind, true);
        // Set again: a reload while the editor is open puts the item's own path into FilePath
        // through LoadKind's takeCommon.
        copy.CurrentItemName = name;
        copy.FilePath = file;
        Send(AfterModifyCode);
        break;
    }
    case PhotoItemKind::Picture: {
        FileRequest request;
        request.folder = StartFolder();
        request.filters = {QStringLiteral("JPG Files (*.jpg)"), QStringLiteral("GIF Files (*.gif)"),
                           QStringLiteral("BMP Files (*.bmp)"), QStringLiteral("All Files (*.*)")};
        const std::optional<QString> path = PaneDialogs().OpenFile(request);
        // A cancelled dialog leaves the picture's file as it was.
        if (!path)
            return;
        copy.FilePath = *path;
        Send(AfterModifyCode);
        break;
    }
    case PhotoItemKind::None:
        break;
    }
}

void CPhotopro::OnDelete()
{
    const int row = items_->currentRow();
    if (row < 0)
        return;
    CPhotoCrol& copy = WorkingCopy();
    copy.CurrentItemName = items_->item(row)->text();
    // The item after the deleted one, or the one before it when the last row goes: deleting c from
    // a, b, c gives b. With one item left, next stays empty.
    QString next;
    if (items_->count() > 1)
        next = items_->item(row + 1 < items_->count() ? row + 1 : row - 1)->text();
    // The owner deletes first; only then does the list lose its entry.
    Send(DeleteCode);
    {
        const QScopedValueRollback quiet(quietLists_, true);
        // The list may have been refilled meanwhile: the entry is found by name.
        const QList<QListWidgetItem*> found = items_->findItems(copy.CurrentItemName, Qt::MatchExactly);
        if (!found.isEmpty())
            delete items_->takeItem(items_->row(found.front()));
        const QList<QListWidgetItem*> following = next.isEmpty() ? QList<QListWidgetItem*>()
                                                                  : items_->findItems(next, Qt::MatchExactly);
        if (!following.isEmpty())
            items_->setCurrentItem(following.front());
    }
    // An empty name goes out when no item remains.
    copy.CurrentItemName = next;
    Send(SelectItemCode);
}

void CPhotopro::OnMoveUp()
{
    const int row = items_->currentRow();
    if (row < 0)
        return;
    // The name is set even for the top row, though no code goes out for it.
    WorkingCopy().CurrentItemName = items_->item(row)->text();
    if (row == 0)
        return;
    // The code goes out before the list row moves, both under the same current name.
    Send(UpCode);
    const QScopedValueRollback quiet(quietLists_, true);
    QListWidgetItem* item = items_->takeItem(row);
    items_->insertItem(row - 1, item);
    items_->setCurrentItem(item);
}

void CPhotopro::OnMoveDown()
{
    const int row = items_->currentRow();
    if (row < 0)
        return;
    WorkingCopy().CurrentItemName = items_->item(row)->text();
    if (row + 1 >= items_->count())
        return;
    Send(DownCode);
    const QScopedValueRollback quiet(quietLists_, true);
    QListWidgetItem* item = items_->takeItem(row);
    items_->insertItem(row + 1, item);
    items_->setCurrentItem(item);
}

void CPhotopro::OnStayArrow(int step)
{
    auto* stay = ControlAs<QLineEdit>(1044);
    if (!stay)
        return;
    const std::int32_t shown = pane::DigitRule(stay->text());
    // Up stops at INT32_MAX and down at 0: "5" steps to 6 or 4, and "0" stays 0 when stepped down.
    const std::int32_t value = step > 0 ? (shown < INT32_MAX ? shown + 1 : shown) : std::max(0, shown - 1);
    {
        const LoadGuard guard(*this);
        stay->setText(QString::number(value));
    }
    // The text is set under the guard, and the effect block then takes the new stay value itself.
    effects_->OnStay();
}

void CPhotopro::OnSpacing()
{
    // The typed value also resets spacingCounter_, so the arrows step on from what was typed.
    const std::int32_t value = pane::DigitRule(spacing_->text());
    spacingCounter_ = value;
    WorkingCopy().CharSpacing = value;
    Send(SpacingCode);
}

void CPhotopro::OnSpacingArrow(int step)
{
    // Steps from spacingCounter_, not from the edit's text, within 0 to INT32_MAX: a counter of 0
    // stepped down stays 0.
    spacingCounter_ = step > 0 ? (spacingCounter_ < INT32_MAX ? spacingCounter_ + 1 : spacingCounter_)
                               : std::max(0, spacingCounter_ - 1);
    {
        const LoadGuard guard(*this);
        // setText under the guard, which also does not fire textEdited, so OnSpacing does not send
        // a second SpacingCode.
        spacing_->setText(QString::number(spacingCounter_));
    }
    WorkingCopy().CharSpacing = spacingCounter_;
    Send(SpacingCode);
}

} // namespace korva
