// The one list of the area kinds' panes.
#include "shell/ui/kindpanes.h"

#include <array>

#include "content/clock/ui/ciphertimepro.h"
#include "content/clock/ui/datepro.h"
#include "content/clock/ui/dialpro.h"
#include "content/clock/ui/temperaturecpro.h"
#include "content/picture/ui/flashpro.h"
#include "content/picture/ui/photopro.h"
#include "content/sensor/ui/humiditypro.h"
#include "content/sensor/ui/noisepro.h"
#include "content/text/ui/captionpro.h"
#include "content/text/ui/movingpro.h"
#include "content/text/ui/statictextpro.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/panewindow.h"

namespace korva {

namespace {

template <typename Pane>
PaneWindow* Make(QWidget* parent)
{
    // A pane whose constructor takes a leading QString and a parent gets an empty string; any
    // other pane is built from the parent alone.
    if constexpr (requires { new Pane(QString(), parent); })
        return new Pane(QString(), parent);
    else
        return new Pane(parent);
}

// The array holds KindCount - 2 entries. Eleven are written here, and any entries beyond them are
// value-initialised with a null member and a null make. Adding a pane means adding a row here.
const std::array<KindPane, KindCount - 2> kPanes = {{
    {KindMoving, &CMainFrame::MovingPane, &Make<CMovingPro>},
    {KindCaption, &CMainFrame::CaptionPane, &Make<CCaptionPro>},
    {KindCipherTime, &CMainFrame::CipherTimePane, &Make<CCiphertimepro>},
    {KindDate, &CMainFrame::DatePane, &Make<CDatepro>},
    {KindDial, &CMainFrame::DialPane, &Make<CDialpro>},
    {KindFlash, &CMainFrame::FlashPane, &Make<CFlashpro>},
    {KindHumidity, &CMainFrame::HumidityPane, &Make<CHumiditypro>},
    {KindPhoto, &CMainFrame::PhotoPane, &Make<CPhotopro>},
    {KindStaticText, &CMainFrame::StaticTextPane, &Make<CStaticTextpro>},
    {KindTemperature, &CMainFrame::TemperaturePane, &Make<CTemperaturecpro>},
    {KindNoise, &CMainFrame::NoisePane, &Make<CNoisepro>},
}};

} // namespace

std::span<const KindPane> KindPanes()
{
    // The span views a static array, so it stays valid for the whole run of the program.
    return kPanes;
}

} // namespace korva
