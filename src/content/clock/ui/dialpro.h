#pragma once

#include <cstdint>

#include "content/clock/dialcrol.h"
#include "content/clock/ui/clockpane.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korva {

class CColorSelectComboBox;

// The property pane of the analog dial: the marks and hands with their sizes and
// colours, the time difference (shown, never editable), the background text with its
// font, colour and position, and the border block. It talks to the view with
// UM_DIALPRO (codes 3325-3357).
class CDialpro : public CClockPane {
    Q_OBJECT
public:
    explicit CDialpro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CDialCrol& WorkingCopy() { return static_cast<CDialCrol&>(Copy()); }

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;
    // Heights are raised to the next even number.
    std::int32_t HeightRule(std::int32_t typed) const override;

private:
    // A colour list whose names map to values by its slots: red, green, yellow and,
    // for the lists that have it, "无颜色" (noneSlot, 0 when the list has none).
    struct ColourList {
        CColorSelectComboBox* list = nullptr;
        int redSlot = 0;
        int noneSlot = 0;
        // The values of red, green, yellow and none.
        std::int32_t values[4] = {255, 65280, 65535, 0};
    };
    void FillColourList(ColourList& c);
    static bool ColourOf(const ColourList& c, std::int32_t& value);
    static void ShowValue(ColourList& c, std::int32_t value);
    void ReadTimeDifference();
    void MoveText(int dx, int dy);

    QLineEdit* quarterRadius_ = nullptr;
    QLineEdit* hourRadius_ = nullptr;
    QLineEdit* hourWidth_ = nullptr;
    QLineEdit* minuteWidth_ = nullptr;
    ColourList quarterColour_;
    ColourList hourMarkColour_;
    ColourList hourHand_;
    ColourList minuteHand_;
    ColourList secondHand_;
    ColourList textColour_;
    QComboBox* sign_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* textOn_ = nullptr;
    QLineEdit* text_ = nullptr;
};

} // namespace korva
