/*
 * Sends the card a single clock or brightness frame and tells the outcome, either over the view's
 * serial port or by UDP to NetConfig.LinkIP. Both paths borrow CardTransfer's progress window and
 * timings; the serial path also uses its port probe and its view port. Each public command only
 * supplies a frame builder, text slots and a caption to SerialCommand or NetCommand. The frame is
 * built just before sending, so it carries the time of sending or the slider's current position.
 * The serial brightness set comes in two steps: OnBrightnessSerial shows the slider, and
 * SendBrightnessSerial runs when UM_BRIGHTNESS arrives.
 */
#include "link/clockbrightness.h"

#include "shell/projectmodel.h"
#include "link/cardtransfer.h"
#include "link/linkstate.h"
#include "link/linkworker.h"
#include "link/seriallink.h"
#include "link/udplink.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

const QString kTimeCaption = QStringLiteral("Time Settings");
const QString kLightCaption = QStringLiteral("Light Settings");

} // namespace

ClockBrightness::ClockBrightness(ProjectModel& view, CardTransfer& link) : view_(view), link_(link) {}

void ClockBrightness::Message(const QString& text, const QString& caption)
{
    if (view_.dialogs())
        view_.dialogs()->MessageBox(text, caption, MB_OK);
}

void ClockBrightness::SerialCommand(const QString& linkState, const std::function<QByteArray()>& frame,
                                    int successSlot, const QString& caption)
{
    // A busy link state returns at once, before any probe or progress.
    if (!TakeLinkState(view_, linkState, ClockCommandBusySlots))
        return;
    LinkProgress& progress = link_.Progress();
    progress.ResetProgress();
    progress.ShowProgress();
    // The probe runs off the UI thread; "NULL" means no port is to be used, and the probe has
    // already told the operator why.
    const QString portName = link_.FindCardPort();
    if (portName == QLatin1String("NULL")) {
        progress.CloseProgress();
        ReleaseLinkState(view_);
        return;
    }
    SerialPort& port = link_.ViewPort();
    const LinkTimings timings = link_.Timings();
    port.SetWriteTimeout(timings.SerialWriteTimeout);
    if (!port.Open(portName)) {
        progress.CloseProgress();
        ReleaseLinkState(view_);
        Message(SlotText(535));
        return;
    }
    progress.StepProgress(24, 50, SlotText(516));
    // The frame is built on the UI thread right before the write, e.g. the clock frame gets Now()
    // at this moment.
    const QByteArray bytes = frame();
    bool passed = false;
    RunOffUiThread(progress, [&](ProgressSink&) {
        // The answer is read only after a whole write; an empty frame or a short write leaves
        // passed false.
        if (!bytes.isEmpty() && port.Write(bytes.constData(), int(bytes.size())) == bytes.size())
            passed = ReadCardAnswer(port, SerialCheck::View, timings);
    });
    // A refused or missing answer is not told on this path.
    if (passed)
        Message(SlotText(successSlot), caption);
    progress.StepProgress(24, 50, SlotText(517));
    progress.CloseProgress();
    progress.ResetProgress();
    port.Close();
    ReleaseLinkState(view_);
}

void ClockBrightness::NetCommand(const std::function<QByteArray()>& frame, int successSlot, int failureSlot,
                                 const QString& caption)
{
    LinkProgress& progress = link_.Progress();
    progress.ResetProgress();
    progress.ShowProgress();
    progress.StepProgress(24, 50, SlotText(516));
    const LinkTimings& timings = link_.Timings();
    UdpLink link;
    if (!link.Create(timings.UdpAnswerWait(timings.UdpReceiveTimeout), timings.UdpSendTimeout))
        Message(QStringLiteral("Failed to create a socket!"));
    link.SetCard(view_.NetConfig.LinkIP, cardPort_);
    const QByteArray bytes = frame();
    QByteArray answer;
    // The answer may take up to its bound on a busy machine: the window stays live.
    RunOffUiThread(progress, [&](ProgressSink&) {
        // Receive runs only after a whole send; otherwise answer stays empty and UdpCurrentCheck
        // judges that.
        if (!bytes.isEmpty() && link.Send(bytes) == bytes.size())
            answer = link.Receive();
    });
    progress.StepProgress(24, 50, SlotText(517));
    progress.CloseProgress();
    progress.ResetProgress();
    // Unlike the serial path, a failure is told here, with failureSlot and the default caption.
    if (UdpCurrentCheck(answer))
        Message(SlotText(successSlot), caption);
    else
        Message(SlotText(failureSlot));
    link.Close();
}

void ClockBrightness::OnSetTimeSerial()
{
    SerialCommand(LinkStates::DateTime, [this] { return ClockSetFrame(Now()); }, 549, kTimeCaption);
}

void ClockBrightness::OnSetTimeNet()
{
    NetCommand([this] { return ClockSetFrame(Now()); }, 551, 552, kTimeCaption);
}

void ClockBrightness::OnBrightnessSerial()
{
    // Without a slider this does nothing.
    if (slider_)
        slider_->ShowAtCursor();
}

void ClockBrightness::SendBrightnessSerial()
{
    if (slider_)
        slider_->Hide();
    SerialCommand(
        LinkStates::Light, [this] { return BrightnessFrame(slider_ ? slider_->Position() : 0); }, 550, kLightCaption);
}

void ClockBrightness::OnBrightnessNet()
{
    NetCommand([this] { return BrightnessFrame(slider_ ? slider_->Position() : 0); }, 553, 554, kLightCaption);
}

LRESULT ClockBrightness::windowProc(UINT message, WPARAM, LPARAM)
{
    if (message == UM_BRIGHTNESS)
        SendBrightnessSerial();
    // 0 is returned for every message, handled or not.
    return 0;
}

} // namespace korva
