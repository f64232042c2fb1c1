// Reads any bytes as a text file opened into a text pane: decoded as the pane does,
// then given to a static text, a caption and a multi-line text area, each drawn,
// paged and compiled for both screen orientations.
#include <cstdint>

#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/ui/panecommon.h"
#include "content/text/statictextcrol.h"
#include "fuzzsupport.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"

namespace {

korva::CKORVAView* view = nullptr;
korva::CStaticTextCrol* staticText = nullptr;
korva::CCaptionCrol* caption = nullptr;
korva::CMovingCrol* moving = nullptr;

template <typename Kind>
Kind* Add(int kind)
{
    auto* area = dynamic_cast<Kind*>(view->AddAreaOfKind(kind));
    if (!area)
        __builtin_trap();
    return area;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    static korva::ScriptedDialogs dialogs;
    view = new korva::CKORVAView(&dialogs, nullptr);
    view->SetProgramFolder(korva::fuzz::ProgramFolder());
    view->WindowSize = QSize(320, 200);
    view->LedParameters.LedWidth = 96;
    view->LedParameters.LedHeight = 48;
    view->LedParameters.Color = korva::TwoColor;
    view->OnAddProgram();
    staticText = Add<korva::CStaticTextCrol>(korva::KindStaticText);
    caption = Add<korva::CCaptionCrol>(korva::KindCaption);
    moving = Add<korva::CMovingCrol>(korva::KindMoving);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(korva::pane::MaxTextFileBytes))
        return 0; // the pane refuses larger files before decoding
    const QString text = korva::pane::DecodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    staticText->Text = text;
    caption->Text = text;
    moving->Text = text;
    // The caption both ways: as pages and as the continuous strip.
    caption->EntryEffect = size % 2 ? 17 : 1;
    for (korva::CControlWindow* area : {static_cast<korva::CControlWindow*>(staticText),
                                        static_cast<korva::CControlWindow*>(caption),
                                        static_cast<korva::CControlWindow*>(moving)}) {
        area->Draw();
        area->RebuildPages();
    }
    for (int ledType : {korva::PosterLed, korva::BarLed}) {
        staticText->Compile(korva::TwoColor, ledType);
        caption->Compile(korva::TwoColor, ledType);
        moving->Compile(korva::TwoColor, ledType);
    }
    return 0;
}
