#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "content/picture/itempages.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photopiccrol.h"
#include "content/picture/photowordcrol.h"
#include "content/table/phototablecrol.h"
#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
class Pacer;
class RandomSource;
struct CardContent;

// The four kinds of item a picture-text area holds.
enum class PhotoItemKind { None = 0, Caption, Text, Picture, Table };

// A picture-text area: a container of caption, text, picture and table items that
// play one after another, page by page, in the play order. It draws the current
// page of the current item on the canvas, plays every page in the preview, keeps
// its items in the project file and carries out the changes its pane sends.
// An item's kind is the array that holds it; the kind words (text slots 254-257)
// only name new items and tell a new item's kind from its name.
class CPhotoCrol : public CControlWindow {
public:
    // The add command's name format (text slot).
    static constexpr int NameSlot = 480;
    // Item kind words: caption, text, picture, table.
    static constexpr int CaptionWordSlot = 254;
    static constexpr int TextWordSlot = 255;
    static constexpr int PictureWordSlot = 256;
    static constexpr int TableWordSlot = 257;
    // The loader's pause before each caption and text item.
    static constexpr int LoadWaitMs = 100;
    // "文件保存": what the window says while a save draws a picture for the file.
    static constexpr int SavingTextSlot = 570;

    CPhotoCrol();
    ~CPhotoCrol() override;
    CPhotoCrol(const CPhotoCrol& other);
    CPhotoCrol& operator=(const CPhotoCrol& other);

    // The current page of the current item at the inner box (black without one);
    // publishes what a preview plays.
    void Draw() override;
    bool DrawCoversBox() const override;
    // One pass over every page of every item of the play order, from the last
    // published snapshot only.
    void PlayPreview() override;
    // Brings the current item to the inner size, recomputes the size estimate and
    // its notices, and reselects the area.
    void RebuildPages() override;
    // What the record declares to hold: every item's pages and kept file bytes, the
    // current items at the inner size; nothing is drawn to find out.
    void Cost(CostParts& parts) const;
    // Draws the pages an open read and left undrawn. Those whose bitmaps cannot be
    // had keep their images, and the user hears of them (at an open, by its note).
    void DrawStoredPages() override;
    QString TakeNote() override;
    // The same into new lists, published when taken.
    std::function<void()> PrepareDrawing() override;

    // The record; text items take the file version (a project being read) into
    // account. Without one: the newest. Stored, pictures a resize left at another size
    // are drawn for it by other work (RunAnswering): a cancel there throws
    // OpenCancelled. One that cannot be drawn for want of memory, once more after what
    // is kept for reuse has gone, is stored as the area holds it (PicturesSavedAsHeld).
    void Serialize(Archive& ar);
    void Serialize(Archive& ar, int fileVersion);

    // While one is in place on the thread, a save gathers here the pictures it stored
    // as their area holds them (StoreAsHeld: their size could not be drawn for want of
    // memory), to tell them once its file is in place. Without one, the area tells
    // them as it is stored.
    class PicturesSavedAsHeld {
    public:
        PicturesSavedAsHeld();
        ~PicturesSavedAsHeld();
        PicturesSavedAsHeld(const PicturesSavedAsHeld&) = delete;
        PicturesSavedAsHeld& operator=(const PicturesSavedAsHeld&) = delete;
        // What to tell of a save to `file`, an area a paragraph; empty when none.
        QString Message(const QString& file) const;
        // Those of a save that is begun again.
        void Clear() { areas_.clear(); }

    private:
        friend class CPhotoCrol;
        PicturesSavedAsHeld* outer_;
        std::vector<std::pair<QString, QStringList>> areas_; // area, items
    };

    // The pane's edits change the record alone, as a candidate takes them: nothing is
    // drawn. What the current item is to hold is counted from its layout (Cost) and
    // drawn once the area has taken the candidate (RenderCurrentItem, RebuildPages).
    // An add reads its file once: a rich-text item its text and its kept bytes alike.
    // From the pane, the text is parsed by other work (RunAnswering): a cancel there
    // throws OpenCancelled and adds nothing. A picture chosen for an area left out,
    // which draws nothing, is drawn into its image at once by other work: one that
    // cannot be for want of memory throws std::bad_alloc (the edit is refused).
    void AddCaptionRecord(bool parseByWork = false);
    void AddTextRecord(bool parseByWork = false);
    void AddPictureRecord();
    void AddTableRecord();
    // The same, then drawn.
    void AddCaptionItem();
    void AddTextItem();
    void AddPictureItem();
    void AddTableItem();
    // The editor's change or close: the current item, when it is the one named, takes
    // its file again, text and kept bytes from one read; its pages are then to be
    // drawn again. A file that cannot be read changes nothing: the item keeps its
    // text, bytes and pages.
    void RereadItem(const QString& name, bool parseByWork = false);
    // A render setting into the current caption or text items, whose pages are then
    // to be drawn again from their records.
    void ApplyRenderSetting(int type);
    // Draws the current item at the inner size when its record leaves it to draw; its
    // old pages go before the new ones are made. True when it drew.
    bool RenderCurrentItem();
    // After a re-read or a render setting: the current item's last page is shown.
    void ShowLastPage();
    // Drawn pages back to their stored images: the area holds its record alone.
    void ReleasePages() override;
    // The same, each list's images in a file of the item folder where one can be
    // written (a picture keeps its image in memory, as its source). Done by other work
    // while the windows answer (RunAnswering): a cancel there throws OpenCancelled,
    // each list whole, set aside or as it was.
    void SetPagesAside() override;
    void ParsePageSelection(const QString& text);
    void SetPageSelection();
    void SetPageField(int type);
    // A random entry code (odd 1..123) for each selected page, from one generator
    // for the process seeded once from the clock, so pages and uses differ.
    void RandomizeEffects();
    void RandomizeEffects(RandomSource& random);
    void RestoreItemFile();
    // The current items take their files again (record only); a picture that cannot
    // be read keeps its page. A picture of an area left out as an add's.
    void ReloadEditedRecord();
    // What follows it once taken: drawn, shown and reselected.
    void ShowReloadedItem();
    void RemoveFromPlayOrder(const QString& name);
    void MoveItemUp(const QString& name);
    void MoveItemDown(const QString& name);
    void SelectCurrentItem();

    // The card compile: every item of the play order, in order, packed for the
    // screen of the area's view; an item left at another size is packed from pages
    // made at the inner size on a copy. False with the reason when an item cannot
    // be packed.
    bool Compile(CardContent& out, QString* error = nullptr);
    static bool CompileCard(CControlWindow& area, CardContent& out, Pacer* pacer, QString* error);

    // The size estimate of the items on a screen of a colour mode at an inner size.
    std::int64_t Estimate(int colorMode, int innerWidth, int innerHeight) const;

    // The kind a name is given by its kind word (new items; None without one).
    static PhotoItemKind KindOfName(const QString& name);
    // The kind of the item named so: the array holding an item of that name.
    PhotoItemKind KindOfItem(const QString& name) const;

    // The loader's pause before a caption or text item (tests set a zero one).
    static void SetLoadWait(std::function<void(int ms)> wait);
    // ... one that waits through the open the archive belongs to.
    static void SetLoadWait(std::function<void(const Archive& ar, int ms)> wait);

    QString SpareText;
    QString FilePath;
    std::vector<std::unique_ptr<CPhotocaptionCrol>> CaptionItems;
    std::int32_t CurrentCaption = 0;
    std::vector<std::unique_ptr<CPhotowordCrol>> TextItems;
    std::int32_t CurrentText = 0;
    std::vector<std::unique_ptr<CPhotopicCrol>> PictureItems;
    std::int32_t CurrentPicture = 0;
    std::vector<std::unique_ptr<CPhototableCrol>> TableItems;
    std::int32_t CurrentTable = 0;
    QString CurrentItemName = QStringLiteral("null");
    QString PageSelection;
    std::vector<std::int32_t> SelectedPages;
    QStringList PlayOrder;
    std::int32_t CurrentPage = 0;
    std::int32_t CharSpacing = 0;
    std::int32_t BackColor = 0;
    std::int32_t VAlign = 1;
    std::uint8_t EntryOn = 1;
    std::int32_t EntryEffect = 0;
    std::int32_t EntrySpeed = 0;
    std::int32_t StayTime = 2000;
    std::uint8_t ExitOn = 0;
    std::int32_t ExitEffect = 0;
    std::int32_t ExitSpeed = 0;

private:
    // What a preview pass reads, published by the UI thread.
    struct Shown;
    std::shared_ptr<const Shown> TakeShown() const;
    // The bitmap of the page Draw shows (null: none drawn).
    std::shared_ptr<const Bitmap> ShownPage() const;
    void Publish();
    void Reselect();
    // What the busy window says while a pane change's work runs.
    QString ChangeWorkLabel() const;
    // A picture just chosen for the area while it is left out, kept as its image.
    void KeepChosenPictureWhileLeftOut(CPhotopicCrol& item) const;
    // Lets the preview's snapshot go when stored pages are to be drawn (true then).
    bool ReleaseShownForDrawing();
    // The note says pages left undrawn unless `sayUndrawn` is false (told already).
    void DrawStoredPagesOfItems(bool sayUndrawn = true);
    // The four item arrays, captions first, as the card data stores them.
    template <typename Self, typename F>
    static void ForEachArray(Self& self, F&& f);
    // The items the current item name names, in the array that holds them.
    template <typename F>
    void ForCurrentItems(F&& f);
    // Every item the play order plays, in play order.
    template <typename Self, typename F>
    static void ForPlayedItems(Self& self, F&& f);
    template <typename T>
    std::unique_ptr<T> NewItem() const;
    template <typename T>
    void Append(std::vector<std::unique_ptr<T>>& items, std::int32_t& current, std::unique_ptr<T> item);
    // The items of the current item's name, in the array that holds it, for the kind
    // of item given (none when another kind holds the name).
    template <typename T, typename F>
    void ForCurrentOf(F&& f);
    void SwitchPageMode(CPhotocaptionCrol& item);
    // The selected pages of the current item (the current page when none is checked).
    void EditSelectedPages(const std::function<void(PINGDATA&)>& edit);

    // What an editor last offered for an item, shared by the area and its
    // candidates, so a refused offer is remembered when the candidate goes.
    struct Offered {
        QString Item;
        QByteArray Digest; // of its bytes
    };
    std::shared_ptr<Offered> offered_ = std::make_shared<Offered>();

    mutable std::mutex shownLock_;
    std::shared_ptr<const Shown> shown_;
    // Pages a drawing of stored pages could not draw, told once (the area's own: no
    // copy takes it).
    QString undrawnNote_;
    // Page lists let go before an edit's work began, which the area the copy was made
    // from may still hold: set aside when the work draws (SetAsideDropped), let go at
    // the latest then (the area's own: no copy takes them).
    DroppedPageLists droppedBeforeWork_;
    void SetAsideDropped();
};

} // namespace korva
