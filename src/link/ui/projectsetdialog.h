#pragma once

#include <array>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;

namespace korva {

class CProjectSet;

// The screen-schedule dialog ("屏体参数设置"). It works on the record itself: a
// click on a switch, a new level or a new minute is taken into the record at once,
// and OK takes every switch and picker; Cancel takes nothing more. Controls carry
// their dialog ids as object names ("1019" ...).
class CProjectSetDialog : public QDialog {
public:
    explicit CProjectSetDialog(CProjectSet& record, QWidget* parent = nullptr);

    // A stepped or typed minute becomes :00 or :30: 29 and 31 (one step away from
    // the half hour) and 0 give 0, any other minute 30.
    static int SnapMinute(int minute);

    void accept() override;

private:
    struct TimePair {
        QTimeEdit* hour = nullptr;
        QTimeEdit* minute = nullptr;
    };

    void ReadControls();
    void WriteControls();
    void EnableRows();
    void OnMinuteChanged(QTimeEdit* picker);
    QTimeEdit* MakeHourPicker(int id);
    QTimeEdit* MakeMinutePicker(int id);
    QComboBox* MakeLevelList(int id, int items, std::int32_t* level);

    CProjectSet& record_;
    bool filling_ = false;
    std::array<QCheckBox*, 4> displayOn_{};
    std::array<TimePair, 4> displayOff_{};
    std::array<TimePair, 4> displayOnAt_{};
    std::array<QCheckBox*, 4> brightOn_{};
    std::array<TimePair, 4> brightStart_{};
    std::array<QComboBox*, 4> brightLevel_{};
    QComboBox* powerOnLevel_ = nullptr;
    QCheckBox* clockSetOn_ = nullptr;
    QDateEdit* clockDate_ = nullptr;
    QTimeEdit* clockTime_ = nullptr;
};

// Runs the dialog modally on the record; true for OK.
bool RunProjectSetDialog(CProjectSet& record, QWidget* parent);

// Makes every compile of CKORVAView::CompileCardData show this dialog over parent.
void InstallProjectSetDialog(QWidget* parent);

} // namespace korva
