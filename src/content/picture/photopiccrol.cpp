#include "content/picture/photopiccrol.h"

#include <QFile>

#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "platform/archive.h"
#include "platform/painter.h"
#include "platform/pictureloader.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

CPhotopicCrol::CPhotopicCrol()
{
    PINGDATA page;
    page.EntryOn = 1;
    page.EntryEffect = 9;
    page.StayTime = 2000;
    page.ExitEffect = 14;
    Page.Publish(ItemPageList{page});
}

PINGDATA CPhotopicCrol::PageRecord() const
{
    const auto pages = Page.Get();
    return pages->empty() ? PINGDATA() : pages->front();
}

void CPhotopicCrol::SetPage(const PINGDATA& page)
{
    Page.Publish(ItemPageList{page});
}

bool CPhotopicCrol::LoadPictureFile()
{
    if (FilePath.isEmpty())
        return true;
    QByteArray bytes;
    bool tooLarge = false;
    if (!ReadItemFile(FilePath, bytes, &tooLarge)) {
        TellUser(*this, tooLarge ? UiTexts().Format(msg::FileTooLargeToRead, {FilePath, MaxItemFileBytes >> 20})
                                 : ArchiveException::OpenFailedMessage(FilePath));
        return false;
    }
    FileBytes = std::move(bytes);
    FileSize = std::int32_t(FileBytes.size());
    return true;
}

void CPhotopicCrol::RebuildPages()
{
    const QSize size = ItemPageSize(*this);
    PINGDATA page = PageRecord();
    page.Width = size.width();
    page.Height = size.height();
    page.ViewWindow = ViewWindow;
    page.PageBitmap = std::make_shared<Bitmap>();
    if (PageSizeDrawable(size)) {
        *page.PageBitmap = Bitmap(size.width(), size.height(), 0);
        const Bitmap picture = DecodePicture(FileBytes);
        if (picture.IsNull()) {
            TellUser(*this, UiTexts().Text(258));
        } else {
            // The whole picture over the whole page, whatever its aspect.
            Painter dc(*page.PageBitmap);
            dc.StretchBlt(0, 0, size.width(), size.height(), picture, 0, 0, picture.Width(), picture.Height());
        }
    }
    SetPage(page);
}

bool CPhotopicCrol::Compile()
{
    const ItemScreen screen = ScreenOf(*this);
    return Compile(screen.Color, screen.LedType);
}

bool CPhotopicCrol::Compile(int colorMode, int ledType)
{
    const bool packed = PackPages(*Page.Get(), ItemPageSize(*this), colorMode, ledType, Data);
    DataSize = std::int32_t(Data.size());
    return packed;
}

void CPhotopicCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    if (ar.IsStoring()) {
        ar << FilePath << ItemName << FileSize << PageSelection;
        StorePage(ar, PageRecord());
        return;
    }
    ar >> FilePath >> ItemName >> FileSize >> PageSelection;
    // The picture file's bytes are not in the record: the stored page image takes
    // their place, so later sizes render from it.
    QByteArray image;
    PINGDATA page = LoadPage(ar, ViewWindow, &image);
    FileBytes = std::move(image);
    FileSize = std::int32_t(FileBytes.size());
    SetPage(page);
}

} // namespace korva
