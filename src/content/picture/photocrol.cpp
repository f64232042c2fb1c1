#include "content/picture/photocrol.h"

#include "compiler/cardcontent.h"
#include "platform/archive.h"

namespace korva {

struct CPhotoCrol::Shown {
};

CPhotoCrol::CPhotoCrol() = default;
CPhotoCrol::~CPhotoCrol() = default;

CPhotoCrol::CPhotoCrol(const CPhotoCrol& other) : CControlWindow(other)
{
    *this = other;
}

CPhotoCrol& CPhotoCrol::operator=(const CPhotoCrol& other)
{
    (void)other;
    return *this;
}

void CPhotoCrol::Draw() {}
void CPhotoCrol::PlayPreview() {}
void CPhotoCrol::RebuildPages() {}
void CPhotoCrol::Serialize(Archive& ar) { CControlWindow::Serialize(ar); }
void CPhotoCrol::AddCaptionItem() {}
void CPhotoCrol::AddTextItem() {}
void CPhotoCrol::AddPictureItem() {}
void CPhotoCrol::AddTableItem() {}
void CPhotoCrol::ReloadCaptionItem() {}
void CPhotoCrol::ReloadTextItem() {}
void CPhotoCrol::CacheCaptionFile() {}
void CPhotoCrol::CacheTextFile() {}
void CPhotoCrol::ParsePageSelection(const QString&) {}
void CPhotoCrol::SetPageSelection() {}
void CPhotoCrol::ApplyRenderSetting(int) {}
void CPhotoCrol::SetPageField(int) {}
void CPhotoCrol::RestoreItemFile() {}
void CPhotoCrol::ReloadEditedItem() {}
void CPhotoCrol::RemoveFromPlayOrder(const QString&) {}
void CPhotoCrol::MoveItemUp(const QString&) {}
void CPhotoCrol::MoveItemDown(const QString&) {}
void CPhotoCrol::SelectCurrentItem() {}
bool CPhotoCrol::Compile(CardContent&, QString*) { return true; }
bool CPhotoCrol::CompileCard(CControlWindow& area, CardContent& out, Pacer*, QString* error)
{
    return static_cast<CPhotoCrol&>(area).Compile(out, error);
}
std::int64_t CPhotoCrol::Estimate(int, int, int) const { return 16; }
PhotoItemKind CPhotoCrol::KindOfName(const QString&) { return PhotoItemKind::None; }
PhotoItemKind CPhotoCrol::KindOfItem(const QString&) const { return PhotoItemKind::None; }
void CPhotoCrol::SetLoadWait(std::function<void(int)>) {}
std::shared_ptr<const CPhotoCrol::Shown> CPhotoCrol::TakeShown() const { return shown_; }
void CPhotoCrol::Publish() {}

} // namespace korva
