#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "shell/ledview.h"
#include "shell/ui/panewindow.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace korva {

class CColorSelectComboBox;
class FramePictureList;

// The program properties pane: how a program plays (in sequence, for a fixed
// length, or timed by a date range, weekdays and a time of day) and its border.
// It edits a working copy and reports each edit to the view as UM_PROGRAMPRO with
// a change code (3125-3139) and the copy.
class CProgrampro : public PaneWindow {
    Q_OBJECT
public:
    // Change codes sent with UM_PROGRAMPRO.
    enum Code : WPARAM {
        CodeName = 3125,
        CodePlayMode = 3126,
        CodeStartTime = 3127,
        CodeEndTime = 3128,
        CodeWeekdays = 3129,
        CodeFixedLength = 3130,
        CodeStartDate = 3131,
        CodeEndDate = 3132,
        CodeBorderOn = 3133,
        CodeOneColourPicture = 3134,
        CodeMultiColourPicture = 3135,
        CodeBorderColour = 3136,
        CodeBorderSpeed = 3137,
        CodeCustomPicture = 3138,
        CodeBorderEffect = 3139,
    };

    // programFolder: where config/frame lies; empty takes the program's own folder.
    explicit CProgrampro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Finds a program by key, for the border notice (the pane keeps only the key).
    std::function<CLEDView*(const QString& key)> FindProgram;

    CLEDView WorkingCopy;
    QString LoadedProgramKey;

    // The control of a dialog id (1034, 1156, ...), or null.
    QWidget* Control(int id) const;
    // The six border effects by number, in the language shown.
    static QStringList EffectNames();

private:
    void OnInitDialog();
    void ApplyTexts();
    void Load(const CLEDView& program);
    void Send(WPARAM code);

    void ShowTiming(bool show);
    void ShowDates(bool show);
    void ShowWeekdays(bool show);
    void ShowTimes(bool show);
    void ShowFixed(bool show);
    void ShowBorder(bool show);
    void SelectClass(const QString& colourClass);

    void OnName();
    void OnSequential();
    void OnFixedLength();
    void OnTimed();
    void OnTimingBox(QCheckBox* box, std::int32_t bit, void (CProgrampro::*show)(bool));
    void OnDate(bool start);
    void OnTime(bool start);
    void OnWeekday(QCheckBox* box, std::int32_t value);
    void OnAllWeekdays();
    void OnFixedLengthText();
    void OnBorder();
    void OnPictureList(FramePictureList* list, WPARAM code);
    void OnClassRadio(int which);
    void OnColour();
    void OnSpeed();
    void OnEffect();

    template <typename T>
    T* Make(int id);

    QString programFolder_;
    bool loading_ = false;

    QLabel* nameLabel_;
    QLineEdit* name_;
    QGroupBox* playGroup_;
    QRadioButton* sequential_;
    QRadioButton* fixed_;
    QRadioButton* timed_;
    QGroupBox* timingGroup_;
    QCheckBox* dateBox_;
    QCheckBox* weekdayBox_;
    QCheckBox* timeBox_;
    QLabel* timingNote_;
    QGroupBox* dateGroup_;
    QLabel* startDateLabel_;
    QLabel* endDateLabel_;
    QDateEdit* startDate_;
    QDateEdit* endDate_;
    QGroupBox* timeGroup_;
    QLabel* startTimeLabel_;
    QLabel* endTimeLabel_;
    QTimeEdit* startTime_;
    QTimeEdit* endTime_;
    QGroupBox* weekdayGroup_;
    std::vector<std::pair<QCheckBox*, std::int32_t>> weekdays_; // Monday ... Sunday
    QCheckBox* allWeekdays_;
    QGroupBox* fixedGroup_;
    QLineEdit* fixedLength_;
    QLabel* secondsLabel_;
    QLabel* fixedNote_;
    QCheckBox* border_;
    QGroupBox* pictureGroup_;
    QGroupBox* settingsGroup_;
    QRadioButton* oneColour_;
    QRadioButton* multiColour_;
    QRadioButton* customColour_;
    FramePictureList* oneList_;
    FramePictureList* multiList_;
    FramePictureList* customList_;
    QPushButton* define_;
    QLabel* colourLabel_;
    QLabel* speedLabel_;
    QLabel* effectLabel_;
    CColorSelectComboBox* colour_;
    QComboBox* speed_;
    QComboBox* effect_;
};

} // namespace korva
