#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "content/picture/itempages.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;

// The picture item of a picture-text area: one picture file as one page, stretched
// over the page. Its record is the page and the page's stored image: once the chosen
// file is drawn the item keeps that image, as an open of the saved project does, so
// it holds and costs the same in both. Later sizes are drawn from the chosen file
// again while it still holds the picture chosen (known in memory only), from the
// stored image once it is gone or changed (said once), and after an open from the
// image it was opened with, kept for that.
class CPhotopicCrol : public CControlWindow {
public:
    CPhotopicCrol();

    // Reads the file at FilePath into FileBytes, to be drawn by the next RebuildPages,
    // and remembers it as the item's picture; nothing for an empty path. False (after
    // a message, the bytes kept as they were) when the file cannot be opened or is
    // larger than 64 MB.
    bool LoadPictureFile();
    // Renders Page at the page size from the chosen picture (FileBytes not drawn yet,
    // else its file read again while it holds the same bytes), or from the image
    // FileBytes hold; a chosen file that cannot be decoded shows message slot 258 and
    // leaves the page black, an empty page's image a black page quietly, a damaged
    // image the item holds a black page that keeps the image as read (slot 258 too,
    // once). The page's effect settings stay. FileBytes then hold the page's
    // stored image (the empty page's where no page can be drawn), or still the image
    // the item was opened with. Without memory for the picture or the page the item
    // stays as it was and the user is told; std::bad_alloc for a chosen file never
    // drawn, which holds nothing to keep.
    void RebuildPages() override;
    // The page alone drawn as RebuildPages draws it, with no stored image made: what a
    // compile packs, or a save stores, from a copy it then lets go. FileBytes then hold
    // nothing to store. False, the item as it was, without memory for the page.
    bool DrawPageAlone();
    // What FileBytes become once drawn at the page size: the page's stored image.
    // std::bad_alloc without memory for it.
    QByteArray DrawnImage() const;
    // The chosen file drawn into the page's stored image with no page bitmap kept (an
    // item of an area left out holds its record alone); without memory for it the file
    // stays, not drawn yet.
    void KeepAsImage();
    bool Compile();
    bool Compile(int colorMode, int ledType);
    // Stored, a chosen file not drawn yet is drawn before anything of the record is
    // written, once more after what is kept for reuse has gone: std::bad_alloc without
    // memory for it leaves the archive as it was.
    void Serialize(Archive& ar);
    // The record at that item size with the picture as the item holds it: the image it
    // was opened with, or its page as last drawn (the image it keeps, where a drawing
    // without memory left it without its page): what a save stores when that size
    // cannot be drawn. An open draws the same picture stretched to the size. False,
    // nothing written, when it holds no page image (a chosen file not drawn yet).
    bool StoreAsHeld(Archive& ar, int width, int height) const;
    int PageCount() const { return 1; }

    // The only page; SetPage publishes a changed copy (its effect settings).
    PINGDATA PageRecord() const;
    void SetPage(const PINGDATA& page);

    std::vector<std::uint8_t> Data; // DataSize (the base's) counts its bytes
    QString FilePath;
    QString ItemName;
    QByteArray FileBytes;
    std::int32_t FileSize = 0;
    // FileBytes hold the chosen file, not drawn yet: the item will hold the page and
    // its image instead.
    bool FileUndrawn = false;
    // The FileSize field as an open read it, written back as read.
    std::optional<std::int32_t> ReadFileSize;
    // What holds FileBytes when they view the stored image an open left in the item
    // folder (kept while they do).
    std::shared_ptr<const QByteArray> FileHolder;
    // Where the picture came from, as chosen (not in the record: an opened item has
    // none): the file, its size and a digest of its bytes.
    struct PictureSource {
        QString Path;
        qint64 Size = -1;
        QByteArray Digest; // empty: no picture known
    };
    PictureSource Source;
    // FileBytes hold the image the item was opened with: every size is drawn from it,
    // and they stay (a later page would lose its detail for good).
    bool FromOpenedImage = false;
    // The page's size as the open read it.
    QSize OpenedPageSize;
    // The chosen file was found gone or changed and the user told: said again only
    // once the picture has been chosen anew.
    bool SourceLossTold = false;
    // The image the item holds was found damaged and the user told (by the drawing
    // that found it, or by the open's note): later sizes show it black quietly.
    bool DamageTold = false;
    PublishedPages Page; // always one record
    QString PageSelection;

private:
    bool Redraw(bool storedImage);
};

} // namespace korva
