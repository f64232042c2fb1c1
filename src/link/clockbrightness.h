#pragma once

#include <cstdint>
#include <functional>

#include <QDateTime>
#include <QString>

#include "link/cardprotocol.h"
#include "platform/messages.h"

namespace korva {

class CardTransfer;
class ProjectModel;

// The view's brightness slider as the commands use it: shown at the cursor with the
// range 0-9 and the position 0, hidden on confirmation, and read for the level.
class BrightnessSlider {
public:
    virtual ~BrightnessSlider() = default;
    virtual void ShowAtCursor() = 0;
    virtual void Hide() = 0;
    // The level last chosen; 0 before the slider was first shown.
    virtual int Position() const = 0;
};

// The card's clock and brightness commands of the main view, over the view's
// serial port (behind the link state) or over UDP to the view's LinkIP. The slider
// reports its confirmation with UM_BRIGHTNESS to windowProc.
class ClockBrightness : public MessageTarget {
public:
    ClockBrightness(ProjectModel& view, CardTransfer& link);

    // The PC's local time; the clock set sends what this gives.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    void SetSlider(BrightnessSlider* slider) { slider_ = slider; }
    // The card's UDP port; 1001 but for tests.
    void SetCardPort(std::uint16_t port) { cardPort_ = port; }

    void OnSetTimeSerial();
    void OnSetTimeNet();
    // Shows the slider; the level goes out when the operator confirms it there.
    void OnBrightnessSerial();
    void OnBrightnessNet();
    // The serial brightness set with the slider's level, on UM_BRIGHTNESS.
    void SendBrightnessSerial();

    // UM_BRIGHTNESS runs SendBrightnessSerial; every other message is left alone.
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The serial exchange of one frame behind the link state: probe, open, write,
    // the view's answer check; the success text is shown when it passes.
    void SerialCommand(const QString& linkState, const std::function<QByteArray()>& frame, int successSlot,
                       const QString& caption);
    // One frame to LinkIP, one answer; success or failure told after the progress closes.
    void NetCommand(const std::function<QByteArray()>& frame, int successSlot, int failureSlot, const QString& caption);
    void Message(const QString& text, const QString& caption = QStringLiteral("KORVA"));

    ProjectModel& view_;
    CardTransfer& link_;
    BrightnessSlider* slider_ = nullptr;
    std::uint16_t cardPort_ = CardUdpPort;
};

} // namespace korva
