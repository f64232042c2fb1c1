#include "content/picture/photocrol.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QDateTime>

#include "content/cardcontent.h"
#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "content/text/textareasupport.h"
#include "effects/effectrandom.h"
#include "effects/pageanimator.h"
#include "effects/previewplayer.h"
#include "platform/archive.h"
#include "platform/archivefields.h"
#include "platform/atoi.h"
#include "platform/dialogs.h"
#include "platform/freedmemory.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "platform/seterror.h"
#include "platform/workstop.h"
#include "shell/areahost.h"
#include "shell/openprogress.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

std::function<void(const Archive&, int)>& LoadWaitFunction()
{
    static std::function<void(const Archive&, int)> wait = [](const Archive& ar, int ms) { OpenWait(ar, ms); };
    return wait;
}

// The page list an item shows, plays and compiles.
std::shared_ptr<const ItemPageList> ActivePages(const CPhotocaptionCrol& item)
{
    if (item.PageMode == 1)
        return item.ScrollPages.Get();
    if (item.PageMode == 2)
        return item.Pages.Get();
    return std::make_shared<const ItemPageList>();
}
std::shared_ptr<const ItemPageList> ActivePages(const CPhotowordCrol& item) { return item.Pages.Get(); }
std::shared_ptr<const ItemPageList> ActivePages(const CPhotopicCrol& item) { return item.Page.Get(); }
std::shared_ptr<const ItemPageList> ActivePages(const CPhototableCrol& item) { return item.Pages.Get(); }

void PublishActive(CPhotocaptionCrol& item, ItemPageList pages)
{
    if (item.PageMode == 1)
        item.ScrollPages.Publish(std::move(pages));
    else if (item.PageMode == 2)
        item.Pages.Publish(std::move(pages));
}
void PublishActive(CPhotowordCrol& item, ItemPageList pages) { item.Pages.Publish(std::move(pages)); }
void PublishActive(CPhototableCrol& item, ItemPageList pages) { item.Pages.Publish(std::move(pages)); }

// Whether an item's pages are not (or not yet) of the inner size.
bool OffSize(const PublishedPages& pages, int w, int h)
{
    const auto list = pages.Get();
    return list->empty() || list->front().Width != w || list->front().Height != h;
}
bool NeedsSize(const CPhotocaptionCrol& item, int w, int h) { return OffSize(item.Pages, w, h); }
bool NeedsSize(const CPhotowordCrol& item, int w, int h) { return OffSize(item.Pages, w, h); }
bool NeedsSize(const CPhototableCrol& item, int w, int h) { return OffSize(item.Pages, w, h); }
bool NeedsSize(const CPhotopicCrol& item, int w, int h)
{
    // A stored page at the size is drawn, not made again.
    const PINGDATA page = item.PageRecord();
    return (!page.PageBitmap && !page.StoredImage) || page.Width != w || page.Height != h;
}

// An item's pages let go: its record then asks for them to be drawn again.
// On an edit's copy, the pages its area still holds go out of memory before the new
// are drawn: at once in the edit's work, else when it begins (`dropped`).
void DropPageList(PublishedPages& pages, DroppedPageLists* dropped)
{
    if (dropped && !EditWorkOnThisThread())
        dropped->push_back(pages.Get());
    else
        SetAsideKeptPages(pages);
    pages.Publish(ItemPageList{});
}
void DropPhotoItemPages(CPhotocaptionCrol& item, DroppedPageLists* dropped = nullptr)
{
    DropPageList(item.Pages, dropped);
    DropPageList(item.ScrollPages, dropped);
}
void DropPhotoItemPages(CPhotowordCrol& item, DroppedPageLists* dropped = nullptr)
{
    DropPageList(item.Pages, dropped);
}
void DropPhotoItemPages(CPhototableCrol& item, DroppedPageLists* dropped = nullptr)
{
    DropPageList(item.Pages, dropped);
}
void DropPhotoItemPages(CPhotopicCrol& item, DroppedPageLists* dropped = nullptr)
{
    if (dropped && !EditWorkOnThisThread())
        dropped->push_back(item.Page.Get());
    else
        SetAsideKeptPages(item.Page);
    // The page's effect settings stay.
    PINGDATA page = item.PageRecord();
    page.PageBitmap.reset();
    page.StoredImage.reset();
    item.SetPage(page);
}

// A rich-text item's file, read once. False, after a message when it is too large,
// when it cannot be read.
bool ReadRichTextBytes(const CControlWindow& item, const QString& path, QByteArray& bytes)
{
    bool tooLarge = false;
    if (ReadItemFile(path, bytes, &tooLarge))
        return true;
    if (tooLarge)
        TellUser(item, UiTexts().Format(msg::FileTooLargeToRead, {path, MaxItemFileBytes >> 20}));
    return false;
}

// What a parse on another thread tells, kept to be told on the window's thread once
// it has ended.
class HeldRichTextTells final : public Dialogs {
public:
    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        told_.push_back({text, caption, icon});
        return buttons == MB_OK ? IDOK : IDCANCEL;
    }
    std::optional<QString> OpenFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> SaveFile(const FileRequest&) override { return std::nullopt; }
    void TellTo(Dialogs* dialogs) const
    {
        if (dialogs)
            for (const Told& t : told_)
                dialogs->MessageBox(t.Text, t.Caption, MB_OK, t.Icon);
    }

private:
    struct Told {
        QString Text;
        QString Caption;
        int Icon;
    };
    std::vector<Told> told_;
};

// Its text and its kept bytes from the same bytes. With a label, the parse (which
// grows with the text) runs as other work while the window answers; a cancel there
// throws OpenCancelled and leaves the item as it was.
template <typename T>
void TakeRichTextSource(T& item, QByteArray bytes, const QString& workLabel = {})
{
    // A text that cannot be parsed is an empty text, as its file says.
    CRtfReader reader;
    if (workLabel.isEmpty()) {
        reader.ParseBytes(bytes, ScreenOf(item).dialogs);
    } else {
        HeldRichTextTells told;
        RunAnswering(workLabel, [&] { reader.ParseBytes(bytes, &told); }, workLabel);
        told.TellTo(ScreenOf(item).dialogs);
    }
    item.Reader.Doc = std::move(reader.Doc);
    item.FileBytes = std::move(bytes);
    item.FileSize = std::int32_t(item.FileBytes.size());
}

template <typename T>
bool ReadRichTextSource(T& item, const QString& workLabel = {})
{
    QByteArray bytes;
    if (!ReadRichTextBytes(item, item.FilePath, bytes))
        return false;
    TakeRichTextSource(item, std::move(bytes), workLabel);
    return true;
}

template <typename T>
void BringToSize(T& item, int w, int h)
{
    item.Width = w;
    item.Height = h;
    item.RebuildPages();
    if constexpr (std::is_same_v<T, CPhotocaptionCrol>) {
        item.BuildScrollPages();
        item.PageMode = 1;
    }
}

// The same on a copy that is packed or stored and then let go: a picture's page is
// drawn without the stored image the item would keep, which neither the card nor the
// record reads (the record stores the page's bitmap). std::bad_alloc when the page
// cannot be drawn for want of memory.
template <typename T>
void BringCopyToSize(T& item, int w, int h)
{
    if constexpr (std::is_same_v<T, CPhotopicCrol>) {
        item.Width = w;
        item.Height = h;
        if (!item.DrawPageAlone())
            throw std::bad_alloc();
    } else {
        BringToSize(item, w, h);
    }
}

template <typename T>
std::int64_t PageCountForEstimate(const T& item)
{
    if constexpr (std::is_same_v<T, CPhotopicCrol>)
        return 1;
    else
        return std::int64_t(item.Pages.Count());
}

// Copies the items into those already there, one for one, so an item keeps being the
// object it was while its record changes.
template <typename T>
void AssignItems(std::vector<std::unique_ptr<T>>& to, const std::vector<std::unique_ptr<T>>& from)
{
    if (&to == &from)
        return;
    to.resize(std::min(to.size(), from.size()));
    for (std::size_t i = 0; i < to.size(); ++i)
        *to[i] = *from[i];
    for (std::size_t i = to.size(); i < from.size(); ++i)
        to.push_back(std::make_unique<T>(*from[i]));
}

// A count in front of records: refused when negative or when that many records of
// at least minBytes each could not fit in the bytes left.
std::int32_t CheckedCount(Archive& ar, std::int32_t count, qint64 minBytes)
{
    const qint64 left = ar.BytesLeft();
    if (count < 0 || (left >= 0 && qint64(count) * minBytes > left))
        ar.ThrowBadFormat();
    return count;
}

} // namespace

// What a preview pass plays: the area's place and, in play order, the page list of
// every item played.
struct CPhotoCrol::Shown {
    AnimatorArea Area;
    std::vector<std::shared_ptr<const ItemPageList>> Items;
};

CPhotoCrol::CPhotoCrol() = default;
CPhotoCrol::~CPhotoCrol() = default;

CPhotoCrol::CPhotoCrol(const CPhotoCrol& other) : CControlWindow(other)
{
    *this = other;
}

CPhotoCrol& CPhotoCrol::operator=(const CPhotoCrol& other)
{
    if (this == &other)
        return *this;
    // The items' old pages go by another thread where this held the last of them:
    // unmapping a large area's pages costs the thread that does it milliseconds.
    auto held = std::make_shared<std::vector<std::shared_ptr<const ItemPageList>>>();
    for (const auto& item : CaptionItems) {
        held->push_back(item->Pages.Get());
        held->push_back(item->ScrollPages.Get());
    }
    for (const auto& item : TextItems)
        held->push_back(item->Pages.Get());
    for (const auto& item : PictureItems)
        held->push_back(item->Page.Get());
    for (const auto& item : TableItems)
        held->push_back(item->Pages.Get());
    CControlWindow::operator=(other);
    SpareText = other.SpareText;
    FilePath = other.FilePath;
    AssignItems(CaptionItems, other.CaptionItems);
    CurrentCaption = other.CurrentCaption;
    AssignItems(TextItems, other.TextItems);
    CurrentText = other.CurrentText;
    AssignItems(PictureItems, other.PictureItems);
    CurrentPicture = other.CurrentPicture;
    AssignItems(TableItems, other.TableItems);
    CurrentTable = other.CurrentTable;
    CurrentItemName = other.CurrentItemName;
    PageSelection = other.PageSelection;
    SelectedPages = other.SelectedPages;
    PlayOrder = other.PlayOrder;
    CurrentPage = other.CurrentPage;
    CharSpacing = other.CharSpacing;
    BackColor = other.BackColor;
    VAlign = other.VAlign;
    EntryOn = other.EntryOn;
    EntryEffect = other.EntryEffect;
    EntrySpeed = other.EntrySpeed;
    StayTime = other.StayTime;
    ExitOn = other.ExitOn;
    ExitEffect = other.ExitEffect;
    ExitSpeed = other.ExitSpeed;
    offered_ = other.offered_;
    auto shown = other.TakeShown();
    {
        const std::lock_guard lock(shownLock_);
        shown_ = std::move(shown);
    }
    ReleaseElsewhere(std::move(held));
    return *this;
}

void CPhotoCrol::SetLoadWait(std::function<void(int)> wait)
{
    if (wait)
        LoadWaitFunction() = [wait = std::move(wait)](const Archive&, int ms) { wait(ms); };
    else
        LoadWaitFunction() = [](const Archive&, int) {};
}

void CPhotoCrol::SetLoadWait(std::function<void(const Archive&, int)> wait)
{
    if (wait)
        LoadWaitFunction() = std::move(wait);
    else
        LoadWaitFunction() = [](const Archive&, int) {};
}

// Kinds ---------------------------------------------------------------------------

PhotoItemKind CPhotoCrol::KindOfName(const QString& name)
{
    const std::pair<int, PhotoItemKind> words[] = {
        {CaptionWordSlot, PhotoItemKind::Caption},
        {TextWordSlot, PhotoItemKind::Text},
        {PictureWordSlot, PhotoItemKind::Picture},
        {TableWordSlot, PhotoItemKind::Table},
    };
    for (const auto& [slot, kind] : words) {
        const QString word = UiTexts().Text(slot);
        if (!word.isEmpty() && name.contains(word))
            return kind;
    }
    return PhotoItemKind::None;
}

PhotoItemKind CPhotoCrol::KindOfItem(const QString& name) const
{
    auto holds = [&](const auto& items) {
        return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item->ItemName == name; });
    };
    if (holds(CaptionItems))
        return PhotoItemKind::Caption;
    if (holds(TextItems))
        return PhotoItemKind::Text;
    if (holds(PictureItems))
        return PhotoItemKind::Picture;
    if (holds(TableItems))
        return PhotoItemKind::Table;
    return PhotoItemKind::None;
}

template <typename Self, typename F>
void CPhotoCrol::ForEachArray(Self& self, F&& f)
{
    f(self.CaptionItems);
    f(self.TextItems);
    f(self.PictureItems);
    f(self.TableItems);
}

template <typename F>
void CPhotoCrol::ForCurrentItems(F&& f)
{
    // Only the first array that holds the name counts.
    bool found = false;
    ForEachArray(*this, [&](auto& items) {
        if (found)
            return;
        for (auto& item : items)
            if (item->ItemName == CurrentItemName) {
                found = true;
                f(*item);
            }
    });
}

template <typename Self, typename F>
void CPhotoCrol::ForPlayedItems(Self& self, F&& f)
{
    for (const QString& entry : self.PlayOrder)
        ForEachArray(self, [&](auto& items) {
            for (auto& item : items)
                if (item->ItemName == entry)
                    f(*item);
        });
}

// Drawing -------------------------------------------------------------------------

void CPhotoCrol::Draw()
{
    // Pages an open kept undrawn for want of memory are drawn once there is memory;
    // still short, they stay as they are, said already.
    if (!OpeningProject() && ReleaseShownForDrawing()) {
        DrawStoredPagesOfItems(false);
        if (!undrawnNote_.isEmpty())
            TellUser(*this, TakeNote());
    }
    const InnerBox inner = InnerBoxOf(*this);
    if (HostOf(*this) && inner.Drawable()) {
        // Straight onto the canvas: a picture of the area's size made at each repaint
        // would be memory written for the first time, seconds for a large area. Black
        // shows where no page covers the box, and only there.
        const std::shared_ptr<const Bitmap> shown = ShownPage();
        ShowOnBlack(*this, shown.get(), inner);
    }
    Publish();
}

std::shared_ptr<const Bitmap> CPhotoCrol::ShownPage() const
{
    std::shared_ptr<const Bitmap> shown;
    const_cast<CPhotoCrol&>(*this).ForCurrentItems([&](const auto& item) {
        const auto pages = ActivePages(item);
        std::size_t index = std::size_t(CurrentPage);
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, CPhotopicCrol>)
            index = 0;
        else if (CurrentPage < 0)
            return;
        if (index < pages->size() && (*pages)[index].PageBitmap)
            shown = (*pages)[index].PageBitmap;
    });
    return shown;
}

bool CPhotoCrol::DrawCoversBox() const
{
    // Its page, and black where the page does not reach: the box whole.
    return HostOf(*this) && InnerBoxOf(*this).Drawable();
}

std::shared_ptr<const CPhotoCrol::Shown> CPhotoCrol::TakeShown() const
{
    const std::lock_guard lock(shownLock_);
    return shown_;
}

void CPhotoCrol::Publish()
{
    auto shown = std::make_shared<Shown>();
    shown->Area = AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth};
    ForPlayedItems(std::as_const(*this), [&](const auto& item) { shown->Items.push_back(ActivePages(item)); });
    const std::lock_guard lock(shownLock_);
    shown_ = std::move(shown);
}

void CPhotoCrol::PlayPreview()
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player || !player->Animator)
        return;
    const auto shown = TakeShown();
    if (!shown)
        return;
    // Every page enters over the page shown last; the first of a pass over none.
    const Bitmap* last = nullptr;
    for (const auto& pages : shown->Items) {
        if (!player->IsRunning())
            continue;
        for (const PINGDATA& page : *pages) {
            if (!player->IsRunning())
                continue;
            const Bitmap* now = page.PageBitmap.get();
            // A page not drawn yet (its area left out of the open) plays nothing.
            if (!now)
                continue;
            player->Animator->PlayEffects(shown->Area, EffectSettings::From(page), last, now);
            last = now;
        }
    }
}

// Pages and size ------------------------------------------------------------------

std::int64_t CPhotoCrol::Estimate(int colorMode, int innerWidth, int innerHeight) const
{
    std::int64_t planes = 0;
    if (colorMode == 1)
        planes = 1;
    else if (colorMode == 2)
        planes = 2;
    std::int64_t pages = 0;
    ForEachArray(*this, [&](const auto& items) {
        for (const auto& item : items)
            pages += PageCountForEstimate(*item);
    });
    if (planes == 0)
        return 16;
    const std::int64_t page = planes * EstimateRowBytes(innerWidth) * std::max(innerHeight, 0) + 16;
    return pages * page + 16;
}

namespace {

// The page size of an item brought to an inner size of w x h.
QSize ItemPageAt(const CControlWindow& item, int w, int h)
{
    CControlWindow probe;
    probe.Width = w;
    probe.Height = h;
    probe.BorderOn = item.BorderOn;
    probe.BorderWidth = item.BorderWidth;
    return ItemPageSize(probe);
}

// What an item's pages take once it is brought to an inner size, from its layout:
// nothing is drawn to find out.
std::int64_t SizedBytes(const CPhotocaptionCrol& item, int w, int h)
{
    const QSize page = ItemPageAt(item, w, h);
    if (!PageSizeDrawable(page))
        return 0;
    const std::int64_t limit = PagesWithinBudget(page);
    const std::int64_t pages =
        std::min(item.PageCount(page), limit) + std::min(item.StripSliceCount(page), limit);
    return pages * PictureBytes(page.width(), page.height());
}
std::int64_t SizedBytes(const CPhotowordCrol& item, int w, int h)
{
    const QSize page = ItemPageAt(item, w, h);
    if (!PageSizeDrawable(page))
        return 0;
    return std::min(item.LayOut(page).Pages, PagesWithinBudget(page)) * PictureBytes(page.width(), page.height());
}
std::int64_t SizedBytes(const CPhototableCrol& item, int w, int h)
{
    const QSize page = ItemPageAt(item, w, h);
    if (!PageSizeDrawable(page))
        return 0;
    const ItemScreen screen = ScreenOf(item);
    const std::int64_t limit =
        std::min(PagesWithinBudget(page), CPhototableCrol::PagesWithinCardFile(page, screen.LedType, screen.Color));
    const std::int64_t pages = std::min<std::int64_t>(std::int64_t(item.Table.Paginate(page.height()).size()), limit);
    return pages * PictureBytes(page.width(), page.height());
}
// What a picture item holds once drawn at a page size, whatever it was drawn from: the
// page and its stored image; where no page can be drawn, the empty page's image.
std::int64_t DrawnPictureItemBytes(QSize page)
{
    if (!PageSizeDrawable(page))
        return PageImageBytes(QSize());
    return CostSum(PageImageBytes(page), PictureBytes(page.width(), page.height()));
}
// An opened item keeps the image it was opened with beside its page; at another size
// a save stores the page's image and the project opened again holds that: the larger
// counts.
std::int64_t OpenedSourceBytes(const CPhotopicCrol& item, QSize page)
{
    const std::int64_t kept = item.FileBytes.size();
    if (page == item.OpenedPageSize)
        return kept;
    return std::max(kept, PageImageBytes(PageSizeDrawable(page) ? page : QSize()));
}
std::int64_t SizedBytes(const CPhotopicCrol& item, int w, int h)
{
    const QSize page = ItemPageAt(item, w, h);
    if (item.FromOpenedImage)
        return CostSum(OpenedSourceBytes(item, page),
                       PageSizeDrawable(page) ? PictureBytes(page.width(), page.height()) : 0);
    return DrawnPictureItemBytes(page);
}

// The source an item keeps to draw its pages again.
template <typename T>
std::int64_t ItemSourceBytes(const T& item)
{
    return std::int64_t(item.FileBytes.size());
}
std::int64_t ItemSourceBytes(const CPhotopicCrol& item)
{
    // A chosen file not drawn yet is replaced by its page and the page's image.
    if (item.FileUndrawn)
        return DrawnPictureItemBytes(ItemPageSize(item));
    if (item.FromOpenedImage) {
        const PINGDATA page = item.PageRecord();
        return OpenedSourceBytes(item, QSize(page.Width, page.Height));
    }
    return std::int64_t(item.FileBytes.size());
}

// What an item's pages take as they stand (drawn, or stored and not drawn yet).
std::int64_t HeldPageBytes(const CPhotocaptionCrol& item)
{
    return PageListBytes(*item.Pages.Get()) + PageListBytes(*item.ScrollPages.Get());
}
std::int64_t HeldPageBytes(const CPhotowordCrol& item) { return PageListBytes(*item.Pages.Get()); }
std::int64_t HeldPageBytes(const CPhotopicCrol& item) { return PageListBytes(*item.Page.Get()); }
std::int64_t HeldPageBytes(const CPhototableCrol& item) { return PageListBytes(*item.Pages.Get()); }

template <typename F>
void ForEachPageListOf(CPhotocaptionCrol& item, F&& f)
{
    f(item.Pages);
    f(item.ScrollPages);
}
template <typename F>
void ForEachPageListOf(CPhotowordCrol& item, F&& f) { f(item.Pages); }
template <typename F>
void ForEachPageListOf(CPhotopicCrol& item, F&& f) { f(item.Page); }
template <typename F>
void ForEachPageListOf(CPhototableCrol& item, F&& f) { f(item.Pages); }

// The list the card takes of an item (none for a caption it does not take).
PublishedPages* CardPageListOf(CPhotocaptionCrol& item)
{
    if (item.PageMode == 1)
        return &item.ScrollPages;
    return item.PageMode == 2 ? &item.Pages : nullptr;
}
PublishedPages* CardPageListOf(CPhotowordCrol& item) { return &item.Pages; }
PublishedPages* CardPageListOf(CPhotopicCrol& item) { return &item.Page; }
PublishedPages* CardPageListOf(CPhototableCrol& item) { return &item.Pages; }

template <typename T>
int DrawStoredPagesOf(T& item, DamagedPages& damaged)
{
    int undrawn = 0;
    const int before = damaged.Count;
    ForEachPageListOf(item, [&](PublishedPages& pages) { undrawn += DrawStoredPages(pages, &damaged); });
    // A picture's damage is told here: its later sizes show it black quietly.
    if constexpr (std::is_same_v<T, CPhotopicCrol>)
        if (damaged.Count != before)
            item.DamageTold = true;
    return undrawn;
}

} // namespace

void CPhotoCrol::Cost(CostParts& parts) const
{
    // Every item's pages (stored ones are part of the record) and the source it
    // keeps to render them again; the current items at the size the next rebuild
    // brings them to, from their layout. A picture holds its page and the page's
    // image, in the editor as after an open; every picture counts at the inner size,
    // as a save stores it and an open holds it.
    const InnerBox inner = InnerBoxOf(*this);
    std::int64_t bytes = 0;
    bool currentSeen = false;
    ForEachArray(*this, [&](const auto& items) {
        const bool current = !currentSeen && std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return item->ItemName == CurrentItemName;
        });
        currentSeen = currentSeen || current;
        for (const auto& item : items) {
            constexpr bool picture = std::is_same_v<std::decay_t<decltype(*item)>, CPhotopicCrol>;
            const bool resized = (picture || (current && item->ItemName == CurrentItemName)) && inner.Drawable() &&
                                 NeedsSize(*item, inner.Width, inner.Height);
            if (resized && picture) {
                bytes = CostSum(bytes, SizedBytes(*item, inner.Width, inner.Height));
                continue;
            }
            bytes = CostSum(bytes, ItemSourceBytes(*item));
            bytes = CostSum(bytes, resized ? SizedBytes(*item, inner.Width, inner.Height) : HeldPageBytes(*item));
        }
    });
    parts.push_back({0, bytes});
}

bool CPhotoCrol::ReleaseShownForDrawing()
{
    bool any = false;
    ForEachArray(*this, [&](auto& items) {
        for (auto& item : items)
            ForEachPageListOf(*item, [&](PublishedPages& pages) { any = any || HoldsStoredPages(pages); });
    });
    if (any) {
        // The preview's snapshot holds the lists too.
        const std::lock_guard lock(shownLock_);
        shown_.reset();
    }
    return any;
}

void CPhotoCrol::DrawStoredPagesOfItems(bool sayUndrawn)
{
    int undrawn = 0;
    DamagedPages damaged;
    ForEachArray(*this, [&](auto& items) {
        for (auto& item : items)
            undrawn += DrawStoredPagesOf(*item, damaged);
    });
    // Pages left undrawn show black: said, not hidden. So are pages whose images are
    // damaged (once: they are drawn black, their images kept).
    QStringList notes;
    if (undrawn > 0 && sayUndrawn)
        notes << UiTexts().Format(msg::PagesNotDrawn, {Name, undrawn});
    if (damaged.Count > 0)
        notes << DamagedPagesText(Name, damaged);
    if (!notes.isEmpty())
        undrawnNote_ = notes.join(QStringLiteral("\n\n"));
}

QString CPhotoCrol::TakeNote()
{
    return std::exchange(undrawnNote_, QString());
}

void CPhotoCrol::DrawStoredPages()
{
    if (!ReleaseShownForDrawing())
        return;
    DrawStoredPagesOfItems();
    Publish();
    // An open tells what it found once it has ended.
    if (!OpeningProject() && !undrawnNote_.isEmpty())
        TellUser(*this, TakeNote());
}

std::function<void()> CPhotoCrol::PrepareDrawing()
{
    // List by list, page by page, each stored image let go as its page is drawn: an
    // open never holds a list's images and its drawn pages at once. Nothing draws or
    // plays the area meanwhile.
    if (!ReleaseShownForDrawing())
        return {};
    DrawStoredPagesOfItems();
    return [this] { Publish(); };
}

void CPhotoCrol::RebuildPages()
{
    // A current text, caption or table made again at another size from its source
    // lets its stored pages go undrawn: drawn at the old size they would only be
    // dropped, and for a large area left out by the open they are most of what it
    // would hold at once. A picture draws its new size from what it holds.
    const InnerBox inner = InnerBoxOf(*this);
    ForCurrentItems([&](auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, CPhotopicCrol>)
            return;
        if (!NeedsSize(item, inner.Width, inner.Height))
            return;
        bool stored = false;
        ForEachPageListOf(item, [&](PublishedPages& pages) { stored = stored || HoldsStoredPages(pages); });
        if (!stored)
            return;
        {
            const std::lock_guard lock(shownLock_);
            shown_.reset();
        }
        DropPhotoItemPages(item);
    });
    // Pages an open read stay undrawn until the area is known to fit.
    DrawStoredPages();
    CurrentPage = 0;
    RenderCurrentItem();
    DataSize = SaturateToInt32(Estimate(ScreenModeOf(*this).Color, inner.Width, inner.Height));
    ReportSizeChange(*this);
    Publish();
    Reselect();
}

void CPhotoCrol::SetAsideDropped()
{
    for (auto& list : std::exchange(droppedBeforeWork_, {}))
        SetAsideDroppedPages(std::move(list));
}

bool CPhotoCrol::RenderCurrentItem()
{
    SetAsideDropped();
    const InnerBox inner = InnerBoxOf(*this);
    bool drawn = false;
    // Pictures whose files have gone are named in one message.
    const SourceLossGathering gathering;
    ForCurrentItems([&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if (!NeedsSize(item, inner.Width, inner.Height))
            return;
        // The old pages go first, from the preview's snapshot too: a resize never
        // holds both.
        DropPhotoItemPages(item);
        Publish();
        // What the last drawing left in the C library's pools goes back with them,
        // before the new pages are drawn beside it.
        ReturnFreedMemory();
        // Drawn by other work on a copy that shares the item's text, while the window
        // answers with a progress window past a moment; a cancel leaves the item
        // undrawn (its next size or choice draws it; the compile draws it on a copy),
        // its page where it was. What the drawing has
        // to say is said here, on the window's thread.
        T sized(item);
        QStringList told;
        QList<std::pair<QString, QString>> sourcesLost;
        try {
            RunAnswering(Name, [&] {
                const TellCatcher catching;
                BringToSize(sized, inner.Width, inner.Height);
                told = catching.Told;
                sourcesLost = catching.SourcesLost;
            });
        } catch (const OpenCancelled&) {
            return;
        }
        item = std::move(sized);
        drawn = true;
        TellCatcher::TellAgain(item, told, sourcesLost);
    });
    Publish();
    return drawn;
}

void CPhotoCrol::ShowLastPage()
{
    ForCurrentItems([&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, CPhotocaptionCrol> || std::is_same_v<T, CPhotowordCrol>)
            CurrentPage = std::int32_t(ActivePages(item)->size()) - 1;
    });
    Draw();
}

void CPhotoCrol::ReleasePages()
{
    droppedBeforeWork_.clear();
    {
        // The preview's snapshot holds the lists too.
        const std::lock_guard lock(shownLock_);
        shown_.reset();
    }
    ForEachArray(*this, [](auto& items) {
        for (auto& item : items) {
            if constexpr (std::is_same_v<std::decay_t<decltype(*item)>, CPhotopicCrol>)
                item->KeepAsImage();
            ForEachPageListOf(*item, [](PublishedPages& pages) { StoreDrawnPages(pages); });
        }
    });
    Publish();
}

void CPhotoCrol::SetPagesAside()
{
    {
        const std::lock_guard lock(shownLock_);
        shown_.reset();
    }
    // Writing a large project's pages takes a while: other work does it, the window
    // answering. A cancel stops it between lists, each list whole where it was or set
    // aside, and throws OpenCancelled.
    const auto setAside = [this] {
        ForEachArray(*this, [](auto& items) {
            for (auto& item : items) {
                constexpr bool picture = std::is_same_v<std::decay_t<decltype(*item)>, CPhotopicCrol>;
                StopPoint();
                if constexpr (picture)
                    item->KeepAsImage();
                ForEachPageListOf(*item, [](PublishedPages& pages) {
                    StopPoint();
                    if (picture || !SetPagesAsideInItemFolder(pages))
                        StoreDrawnPages(pages);
                });
            }
        });
    };
    try {
        RunAnswering(Name, setAside);
    } catch (...) {
        // The preview is shown the lists as they now stand.
        Publish();
        throw;
    }
    Publish();
}

void CPhotoCrol::Reselect()
{
    if (AreaHost* host = HostOf(*this))
        host->ReselectArea(*this);
}

// Adding --------------------------------------------------------------------------

template <typename T>
std::unique_ptr<T> CPhotoCrol::NewItem() const
{
    auto item = std::make_unique<T>();
    const InnerBox inner = InnerBoxOf(*this);
    item->FilePath = FilePath;
    item->Width = inner.Width;
    item->Height = inner.Height;
    item->ItemName = CurrentItemName;
    item->ViewWindow = ViewWindow;
    item->ProgramKey = ProgramKey;
    // Linked before reading, so what goes wrong there reaches the user of the view.
    item->SetProgram(Program);
    return item;
}

template <typename T>
void CPhotoCrol::Append(std::vector<std::unique_ptr<T>>& items, std::int32_t& current, std::unique_ptr<T> item)
{
    items.push_back(std::move(item));
    current = std::int32_t(items.size() - 1);
    PlayOrder.append(CurrentItemName);
    CurrentPage = 0;
}

template <typename T, typename F>
void CPhotoCrol::ForCurrentOf(F&& f)
{
    ForCurrentItems([&](auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, T>)
            f(item);
    });
}

void CPhotoCrol::AddCaptionRecord(bool parseByWork)
{
    auto item = NewItem<CPhotocaptionCrol>();
    // A file that cannot be read makes an item without text, as before.
    ReadRichTextSource(*item, parseByWork ? ChangeWorkLabel() : QString());
    *offered_ = {};
    item->PageMode = 1;
    Append(CaptionItems, CurrentCaption, std::move(item));
}

void CPhotoCrol::AddTextRecord(bool parseByWork)
{
    auto item = NewItem<CPhotowordCrol>();
    ReadRichTextSource(*item, parseByWork ? ChangeWorkLabel() : QString());
    *offered_ = {};
    Append(TextItems, CurrentText, std::move(item));
}

QString CPhotoCrol::ChangeWorkLabel() const
{
    return UiTexts().Format(msg::ChangingArea, {Name});
}

void CPhotoCrol::KeepChosenPictureWhileLeftOut(CPhotopicCrol& item) const
{
    // Nothing draws an area left out: a choice left undrawn would hold no image for
    // any save to store.
    if (!CostLeftOut || !item.FileUndrawn)
        return;
    RunAnswering(ChangeWorkLabel(), [&item] { item.KeepAsImage(); }, ChangeWorkLabel());
    if (item.FileUndrawn)
        throw std::bad_alloc();
}

void CPhotoCrol::AddPictureRecord()
{
    auto item = NewItem<CPhotopicCrol>();
    // A picture that cannot be read makes no item (the item has said why).
    if (!item->LoadPictureFile())
        return;
    KeepChosenPictureWhileLeftOut(*item);
    Append(PictureItems, CurrentPicture, std::move(item));
}

void CPhotoCrol::AddTableRecord()
{
    auto item = NewItem<CPhototableCrol>();
    item->LoadTableFile();
    Append(TableItems, CurrentTable, std::move(item));
}

void CPhotoCrol::AddCaptionItem()
{
    AddCaptionRecord();
    RebuildPages();
}

void CPhotoCrol::AddTextItem()
{
    AddTextRecord();
    RebuildPages();
}

void CPhotoCrol::AddPictureItem()
{
    const std::size_t before = PictureItems.size();
    AddPictureRecord();
    if (PictureItems.size() != before)
        RebuildPages();
}

void CPhotoCrol::AddTableItem()
{
    AddTableRecord();
    RebuildPages();
}

// Re-reading ----------------------------------------------------------------------

void CPhotoCrol::RereadItem(const QString& name, bool parseByWork)
{
    // Only the item the editor works on: after a refused add the area holds no item
    // of that name, and the editor's later changes change nothing.
    if (name != CurrentItemName)
        return;
    auto reread = [&](auto& item) {
        QByteArray bytes;
        if (!ReadRichTextBytes(item, item.FilePath, bytes))
            return;
        // The same bytes again (the editor closing on what it last sent): nothing new.
        if (bytes == item.FileBytes && !item.Pages.Get()->empty())
            return;
        // Bytes the area was offered and did not take (the close repeats a change the
        // budget refused): refused once, not judged again.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (offered_->Item == name && offered_->Digest == digest)
            return;
        // Offered once the text is read: a cancelled read offered nothing.
        TakeRichTextSource(item, std::move(bytes), parseByWork ? ChangeWorkLabel() : QString());
        offered_->Item = name;
        offered_->Digest = digest;
        DropPhotoItemPages(item, &droppedBeforeWork_);
    };
    ForCurrentOf<CPhotocaptionCrol>(reread);
    ForCurrentOf<CPhotowordCrol>(reread);
}

void CPhotoCrol::ReloadEditedRecord()
{
    ForCurrentItems([&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        item.FilePath = FilePath;
        if constexpr (std::is_same_v<T, CPhotocaptionCrol> || std::is_same_v<T, CPhotowordCrol>) {
            if (ReadRichTextSource(item))
                DropPhotoItemPages(item, &droppedBeforeWork_);
        } else if constexpr (std::is_same_v<T, CPhotopicCrol>) {
            // The old picture and page stay when the new file cannot be read.
            if (item.LoadPictureFile()) {
                DropPhotoItemPages(item, &droppedBeforeWork_);
                KeepChosenPictureWhileLeftOut(item);
            }
        } else {
            item.LoadTableFile();
            DropPhotoItemPages(item, &droppedBeforeWork_);
        }
    });
}

void CPhotoCrol::ShowReloadedItem()
{
    RenderCurrentItem();
    if (AreaHost* host = HostOf(*this))
        host->RepaintCanvas();
    Reselect();
}

void CPhotoCrol::RestoreItemFile()
{
    // An editor opens on the item again: what it offers is new.
    *offered_ = {};
    ForCurrentItems([&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (!std::is_same_v<T, CPhotopicCrol>) {
            item.FilePath = FilePath;
            // Writes only inside the private item folder.
            item.RestoreFile();
        }
    });
}

// Pages and their effects ---------------------------------------------------------

void CPhotoCrol::ParsePageSelection(const QString& text)
{
    SelectedPages.clear();
    qsizetype from = 0;
    for (qsizetype bar = text.indexOf(QLatin1Char('|')); bar >= 0; bar = text.indexOf(QLatin1Char('|'), from)) {
        SelectedPages.push_back(AsciiToInt(QStringView(text).mid(from, bar - from)));
        from = bar + 1;
    }
}

void CPhotoCrol::SetPageSelection()
{
    ForCurrentItems([&](auto& item) { item.PageSelection = PageSelection; });
}

void CPhotoCrol::ApplyRenderSetting(int type)
{
    // Drawn again from the item's own text: what it holds, not what its file may hold
    // since (an editor's change the budget refused, a file that is gone). A setting
    // the item already has changes nothing: its pages stay as they are.
    auto take = [](std::int32_t& field, std::int32_t value) {
        if (field == value)
            return false;
        field = value;
        return true;
    };
    ForCurrentOf<CPhotocaptionCrol>([&](CPhotocaptionCrol& item) {
        const bool changed = (type == 1 && take(item.CharSpacing, CharSpacing)) ||
                             (type == 2 && take(item.BackColor, BackColor));
        if (changed)
            DropPhotoItemPages(item, &droppedBeforeWork_);
    });
    ForCurrentOf<CPhotowordCrol>([&](CPhotowordCrol& item) {
        const bool changed = (type == 1 && take(item.CharSpacing, CharSpacing)) ||
                             (type == 2 && take(item.BackColor, BackColor)) || (type == 3 && take(item.VAlign, VAlign));
        if (changed)
            DropPhotoItemPages(item, &droppedBeforeWork_);
    });
}

namespace {

// Writes effect field `type` (1 EntryEffect .. 7 ExitSpeed) of the container into a page.
void SetField(PINGDATA& page, int type, const CPhotoCrol& from)
{
    switch (type) {
    case 1: page.EntryEffect = from.EntryEffect; break;
    case 2: page.EntrySpeed = from.EntrySpeed; break;
    case 3: page.StayTime = from.StayTime; break;
    case 4: page.EntryOn = from.EntryOn; break;
    case 5: page.ExitOn = from.ExitOn; break;
    case 6: page.ExitEffect = from.ExitEffect; break;
    case 7: page.ExitSpeed = from.ExitSpeed; break;
    default: break;
    }
}

} // namespace

namespace {

bool SameEffects(const PINGDATA& a, const PINGDATA& b)
{
    return a.EntryOn == b.EntryOn && a.EntryEffect == b.EntryEffect && a.EntrySpeed == b.EntrySpeed &&
           a.StayTime == b.StayTime && a.ExitOn == b.ExitOn && a.ExitEffect == b.ExitEffect &&
           a.ExitSpeed == b.ExitSpeed;
}

} // namespace

void CPhotoCrol::SetPageField(int type)
{
    EditSelectedPages([&](PINGDATA& page) { SetField(page, type, *this); });
}

void CPhotoCrol::RandomizeEffects()
{
    // One generator for the process, seeded once: seeded again on each use from the
    // second, two uses within one second would give the same codes.
    static std::mutex guard;
    static CrtRandom random = [] {
        CrtRandom seeded;
        seeded.Seed(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
        return seeded;
    }();
    const std::lock_guard<std::mutex> lock(guard);
    RandomizeEffects(random);
}

void CPhotoCrol::RandomizeEffects(RandomSource& random)
{
    // The codes a random entry draws: r mod 124, made odd.
    EditSelectedPages([&](PINGDATA& page) {
        const int r = random.Next() % 124;
        page.EntryEffect = r % 2 == 0 ? r + 1 : r;
    });
}

void CPhotoCrol::EditSelectedPages(const std::function<void(PINGDATA&)>& edit)
{
    ForCurrentItems([&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        ParsePageSelection(item.PageSelection);
        // A page given the values it has is left as it is: the list stays the one the
        // area holds.
        bool changed = false;
        auto editPage = [&](PINGDATA& page) {
            const PINGDATA before = page;
            edit(page);
            changed = changed || !SameEffects(before, page);
        };
        if constexpr (std::is_same_v<T, CPhotopicCrol>) {
            PINGDATA page = item.PageRecord();
            editPage(page);
            if (changed)
                item.SetPage(page);
        } else {
            ItemPageList pages = *ActivePages(item);
            auto set = [&](std::int64_t k) {
                if (k >= 0 && k < std::int64_t(pages.size()))
                    editPage(pages[std::size_t(k)]);
            };
            if (SelectedPages.empty())
                set(CurrentPage);
            else
                for (std::int32_t k : SelectedPages)
                    set(k);
            if (changed)
                PublishActive(item, std::move(pages));
        }
        if constexpr (std::is_same_v<T, CPhotocaptionCrol>)
            if (changed)
                SwitchPageMode(item);
    });
}

void CPhotoCrol::SwitchPageMode(CPhotocaptionCrol& item)
{
    // A list already made at the item's size is the one a rebuild would make (every
    // change of what the pages show lets both lists go): it is switched to as it is,
    // never made a second time beside the area's.
    const int mode = item.ChoosePageMode();
    const QSize size = ItemPageSize(item);
    if (mode == 1 && item.PageMode == 2) {
        if (OffSize(item.ScrollPages, size.width(), size.height()))
            item.BuildScrollPages();
        const auto pages = item.Pages.Get();
        ItemPageList scroll = *item.ScrollPages.Get();
        for (std::size_t k = 0; k < scroll.size(); ++k) {
            scroll[k].EntryEffect = 17;
            scroll[k].StayTime = 0;
            scroll[k].ExitEffect = 0;
            if (k < pages->size())
                scroll[k].EntrySpeed = (*pages)[k].EntrySpeed;
        }
        item.ScrollPages.Publish(std::move(scroll));
        item.PageMode = 1;
    } else if (mode == 2 && item.PageMode == 1) {
        if (OffSize(item.Pages, size.width(), size.height()))
            item.RebuildPages();
        const auto scroll = item.ScrollPages.Get();
        ItemPageList pages = *item.Pages.Get();
        if (!scroll->empty()) {
            for (std::size_t k = 0; k < pages.size(); ++k) {
                const PINGDATA& from = (*scroll)[std::min(k, scroll->size() - 1)];
                pages[k].EntryEffect = from.EntryEffect;
                pages[k].StayTime = from.StayTime;
                pages[k].EntrySpeed = from.EntrySpeed;
                pages[k].ExitEffect = from.ExitEffect;
                pages[k].ExitSpeed = from.ExitSpeed;
            }
        }
        item.Pages.Publish(std::move(pages));
        item.PageMode = 2;
    } else {
        item.PageMode = mode;
    }
}

// Play order ----------------------------------------------------------------------

void CPhotoCrol::RemoveFromPlayOrder(const QString& name)
{
    PlayOrder.removeAll(name);
}

void CPhotoCrol::MoveItemUp(const QString& name)
{
    for (qsizetype i = 1; i < PlayOrder.size(); ++i)
        if (PlayOrder[i] == name)
            PlayOrder.move(i, i - 1);
}

void CPhotoCrol::MoveItemDown(const QString& name)
{
    const qsizetype i = PlayOrder.indexOf(name);
    if (i >= 0 && i + 1 < PlayOrder.size())
        PlayOrder.move(i, i + 1);
}

void CPhotoCrol::SelectCurrentItem()
{
    auto select = [&](const auto& items, std::int32_t& current) {
        for (std::size_t i = items.size(); i-- > 0;)
            if (items[i]->ItemName == CurrentItemName) {
                current = std::int32_t(i);
                return;
            }
    };
    switch (KindOfItem(CurrentItemName)) {
    case PhotoItemKind::Caption:
        select(CaptionItems, CurrentCaption);
        break;
    case PhotoItemKind::Text:
        select(TextItems, CurrentText);
        break;
    case PhotoItemKind::Picture:
        select(PictureItems, CurrentPicture);
        break;
    case PhotoItemKind::Table:
        select(TableItems, CurrentTable);
        break;
    case PhotoItemKind::None:
        break;
    }
}

// Card data -----------------------------------------------------------------------

bool CPhotoCrol::Compile(CardContent& out, QString* error)
{
    out.Items.clear();
    const ScreenMode screen = ScreenModeOf(*this);
    const InnerBox inner = InnerBoxOf(*this);
    bool ok = true;
    // Pictures whose files have gone are named in one message.
    const SourceLossGathering gathering;
    // Pages an open kept undrawn for want of memory are drawn in the area itself
    // where the card takes them at the size they are: the canvas then shows what the
    // card gets. The compile runs on the window's thread, as Draw does.
    const bool drawStored = !OpeningProject() && ReleaseShownForDrawing();
    DamagedPages damaged;
    auto compile = [&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if (!ok)
            return;
        // An item left at another size by a resize is packed as it would show once
        // selected, from a copy: the project stays as it is. The copy goes once
        // packed, before the next item's is made.
        std::unique_ptr<T> sized;
        T* packed = &item;
        // A page that cannot be drawn for want of memory (at its size, or kept undrawn
        // by an open) is never sent lit or blank: the compile stops, naming the item.
        bool compiled = false;
        const std::uint64_t refused = OwnedMemoryRefusedOnThisThread();
        try {
            if (NeedsSize(item, inner.Width, inner.Height)) {
                sized = std::make_unique<T>(item);
                BringCopyToSize(*sized, inner.Width, inner.Height);
                if constexpr (std::is_same_v<T, CPhotopicCrol>) {
                    item.SourceLossTold = sized->SourceLossTold;
                    item.DamageTold = sized->DamageTold;
                }
                packed = sized.get();
            }
            if constexpr (std::is_same_v<T, CPhotocaptionCrol>)
                if (packed->PageMode != 1 && packed->PageMode != 2)
                    return;
            // A page still undrawn found no memory: refused, the pages drawn so far
            // kept drawn, the others as they were.
            PublishedPages* list = drawStored && packed == &item ? CardPageListOf(item) : nullptr;
            const int damagedBefore = damaged.Count;
            if (list && korva::DrawStoredPages(*list, &damaged) > 0)
                throw std::bad_alloc();
            if constexpr (std::is_same_v<T, CPhotopicCrol>)
                if (damaged.Count != damagedBefore)
                    item.DamageTold = true;
            compiled = packed->Compile(screen.Color, screen.LedType);
            // A page drawn without its pixels is packed blank or lit, or refused as
            // too large: memory all the same.
            if (OwnedMemoryRefusedOnThisThread() != refused)
                throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
            packed->Data = {};
            SetError(error, UiTexts().Format(msg::CompileItemNoMemory, {Name, item.ItemName}));
            ok = false;
            return;
        }
        const auto pages = ActivePages(*packed);
        if (!compiled) {
            SetError(error, UiTexts().Format(msg::ItemPagesTooLarge, {Name, packed->ItemName}));
            ok = false;
            return;
        }
        CardItemPages contribution;
        const std::size_t size = std::min(packed->Data.size(), std::size_t(std::max(packed->DataSize, 0)));
        // Handed over: the item holds no packed pages between compiles.
        contribution.Data = std::move(packed->Data);
        contribution.Data.resize(size);
        packed->Data = {};
        contribution.Pages.reserve(pages->size());
        for (const PINGDATA& page : *pages)
            contribution.Pages.push_back(EffectSettings::From(page));
        out.Items.push_back(std::move(contribution));
    };
    ForPlayedItems(*this, compile);
    if (!ok)
        out.Items.clear();
    if (drawStored) {
        Publish();
        if (damaged.Count > 0)
            TellUser(*this, DamagedPagesText(Name, damaged));
    }
    return ok;
}

bool CPhotoCrol::CompileCard(CControlWindow& area, CardContent& out, Pacer*, QString* error)
{
    return static_cast<CPhotoCrol&>(area).Compile(out, error);
}

// Record --------------------------------------------------------------------------

namespace {

thread_local CPhotoCrol::PicturesSavedAsHeld* savedAsHeld = nullptr;

} // namespace

CPhotoCrol::PicturesSavedAsHeld::PicturesSavedAsHeld() : outer_(std::exchange(savedAsHeld, this)) {}

CPhotoCrol::PicturesSavedAsHeld::~PicturesSavedAsHeld()
{
    savedAsHeld = outer_;
}

QString CPhotoCrol::PicturesSavedAsHeld::Message(const QString& file) const
{
    QStringList paragraphs;
    for (const auto& [area, items] : areas_)
        paragraphs << UiTexts().Format(msg::SavedPicturesAsHeld, {file, area, JoinedNames(items)});
    return paragraphs.join(QStringLiteral("\n\n"));
}

void CPhotoCrol::Serialize(Archive& ar)
{
    Serialize(ar, INT_MAX);
}

void CPhotoCrol::Serialize(Archive& ar, int fileVersion)
{
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    const bool storing = ar.IsStoring();
    fields(SpareText);
    fields(FilePath);
    fields(CurrentItemName);
    fields(CurrentPage);

    std::int32_t captions = std::int32_t(CaptionItems.size());
    std::int32_t texts = std::int32_t(TextItems.size());
    std::int32_t pictures = std::int32_t(PictureItems.size());
    std::int32_t tables = std::int32_t(TableItems.size());
    std::int32_t entries = std::int32_t(PlayOrder.size());
    fields(captions);
    fields(texts);
    fields(pictures);
    fields(tables);
    fields(entries);
    fields(PageSelection);
    std::int32_t selected = std::int32_t(SelectedPages.size());
    fields(selected);
    fields(CurrentCaption);
    fields(CurrentText);
    fields(CurrentPicture);
    fields(CurrentTable);
    fields(BackColor);
    fields(PageSelection);
    fields(CharSpacing);
    fields(VAlign);
    SerializeFlag(fields, EntryOn);
    fields(EntryEffect);
    fields(EntrySpeed);
    fields(StayTime);
    SerializeFlag(fields, ExitOn);
    fields(ExitEffect);
    fields(ExitSpeed);

    if (storing) {
        for (std::int32_t value : SelectedPages)
            ar << value;
        for (auto& item : CaptionItems) {
            item->ViewWindow = ViewWindow;
            item->Serialize(ar);
        }
        for (auto& item : TextItems) {
            item->ViewWindow = ViewWindow;
            item->Serialize(ar, fileVersion);
        }
        // A picture a resize left at another size is stored as the card gets it: drawn
        // at the inner size from its source, on a copy. Its source does not outlive the
        // save, and an open would draw it from the smaller page. An area left out is
        // saved as read. The drawing is other work, one picture at a time, while the
        // window answers; a cancel there ends the save (OpenCancelled) with nothing
        // put in place of the file.
        // A picture that cannot be drawn for want of memory is drawn once more after
        // what is kept for reuse has gone (a mapping refused once is often had next);
        // then it is stored as the area holds it, which opens to the same picture: the
        // work can always be kept. Only a chosen file never drawn has nothing to store
        // and ends the save, naming it, with the file as it was.
        const InnerBox inner = InnerBoxOf(*this);
        // Pictures whose files have gone are named in one message.
        const SourceLossGathering gathering;
        QStringList storedAsHeld;
        for (auto& item : PictureItems) {
            const auto noMemory = [&] {
                return ArchiveException(ArchiveException::Cause::WriteFailed,
                                        UiTexts().Format(msg::SaveItemNoMemory,
                                                         {ar.FileName().isEmpty() ? UiTexts().Text(msg::TheProject)
                                                                                  : ar.FileName(),
                                                          Name, item->ItemName}));
            };
            // Or left without its page by a drawing that found no memory.
            const PINGDATA held = item->PageRecord();
            const bool leftAtOtherSize = item->Width != inner.Width || item->Height != inner.Height ||
                                         (!held.PageBitmap && !held.StoredImage);
            if (!ar.SharedByIdentity() && !CostLeftOut && inner.Drawable() && leftAtOtherSize) {
                std::optional<CPhotopicCrol> sized;
                QStringList told;
                QList<std::pair<QString, QString>> sourcesLost;
                for (int attempt = 0; attempt < 2 && !sized; ++attempt) {
                    if (attempt > 0)
                        ReturnFreedMemory();
                    sized.emplace(*item);
                    RunAnswering(
                        Name,
                        [&] {
                            const TellCatcher catching;
                            try {
                                BringCopyToSize(*sized, inner.Width, inner.Height);
                            } catch (const std::bad_alloc&) {
                                sized.reset();
                                return;
                            }
                            told = catching.Told;
                            sourcesLost = catching.SourcesLost;
                        },
                        UiTexts().Text(SavingTextSlot));
                }
                if (!sized) {
                    if (!item->StoreAsHeld(ar, inner.Width, inner.Height))
                        throw noMemory();
                    storedAsHeld << item->ItemName;
                    continue;
                }
                item->SourceLossTold = sized->SourceLossTold;
                item->DamageTold = sized->DamageTold;
                TellCatcher::TellAgain(*item, told, sourcesLost);
                sized->Serialize(ar);
                continue;
            }
            try {
                item->Serialize(ar);
            } catch (const std::bad_alloc&) {
                throw noMemory();
            }
        }
        if (!storedAsHeld.isEmpty()) {
            if (PicturesSavedAsHeld* gathered = savedAsHeld)
                gathered->areas_.emplace_back(Name, storedAsHeld);
            else
                TellUser(*this, UiTexts().Format(msg::SavedPicturesAsHeld,
                                                 {ar.FileName().isEmpty() ? UiTexts().Text(msg::TheProject)
                                                                          : ar.FileName(),
                                                  Name, JoinedNames(storedAsHeld)}));
        }
        for (auto& item : TableItems)
            item->Serialize(ar);
        for (const QString& name : PlayOrder)
            ar << name;
        return;
    }

    // Every record takes at least four bytes: a count past what is left is damage.
    CheckedCount(ar, selected, 4);
    CheckedCount(ar, captions, 4);
    CheckedCount(ar, texts, 4);
    CheckedCount(ar, pictures, 4);
    CheckedCount(ar, tables, 4);
    CheckedCount(ar, entries, 1);
    SelectedPages.clear();
    for (std::int32_t i = 0; i < selected; ++i) {
        std::int32_t value = 0;
        ar >> value;
        SelectedPages.push_back(value);
    }
    auto load = [&](auto& items, std::int32_t count, bool wait, auto&& read) {
        using T = typename std::decay_t<decltype(items)>::value_type::element_type;
        for (std::int32_t i = 0; i < count; ++i) {
            OpenPulse(ar);
            if (wait)
                LoadWaitFunction()(ar, LoadWaitMs);
            auto item = std::make_unique<T>();
            item->ViewWindow = ViewWindow;
            item->ProgramKey = ProgramKey;
            item->SetProgram(Program);
            const StoredPageOwner owner(ar, *item);
            read(*item);
            items.push_back(std::move(item));
        }
    };
    load(CaptionItems, captions, true, [&](CPhotocaptionCrol& item) { item.Serialize(ar); });
    load(TextItems, texts, true, [&](CPhotowordCrol& item) { item.Serialize(ar, fileVersion); });
    load(PictureItems, pictures, false, [&](CPhotopicCrol& item) { item.Serialize(ar); });
    load(TableItems, tables, false, [&](CPhototableCrol& item) { item.Serialize(ar); });
    for (std::int32_t i = 0; i < entries; ++i) {
        QString name;
        ar >> name;
        PlayOrder.append(name);
    }
    Publish();
}

} // namespace korva
