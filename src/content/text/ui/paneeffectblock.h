#pragma once

#include <functional>

#include <QObject>
#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace korva {

class CTreeComboBox;
struct EffectSettings;

// The effect block of the caption and multi-line text panes: how each page enters
// (switch, effect picker, speed), how long it stays (seconds) and how it leaves. It
// edits the seven effect settings of the pane's working copy and reports each edit
// by its code.
class PaneEffectBlock : public QObject {
    Q_OBJECT
public:
    struct Codes {
        int entryEffect = 0;
        int entrySpeed = 0;
        int stay = 0;
        int entryOn = 0;
        int exitOn = 0;
        int exitEffect = 0;
        int exitSpeed = 0;
    };
    struct Texts {
        int frameId = 1197;     // the block's group box
        int exitPickerId = 1043;
        int fastestSlot = 27;   // "0(最快)"
        int slowestSlot = 26;   // "16(最慢)"
        QString exitLabel;      // the exit switch
        QString stayInitial;    // the stay edit before the first load
        // The slots with the words of the entry and exit switches and of the exit
        // speed's label (their resource texts stay where the language shown has none).
        int entrySlot = 0;
        int exitSlot = 0;
        int exitSpeedSlot = 0;
    };

    // Makes the controls on the pane inside frame (about 226 x 202).
    PaneEffectBlock(QWidget* pane, QRect frame, const Codes& codes, const Texts& texts, EffectSettings& copy,
                    std::function<void(int code)> send);

    // Start state: entry on with the continuous leftward move, exit off; both fastest.
    void Start();
    // Copies the settings and shows them.
    void Load(const EffectSettings& settings);
    // The switches and the exit speed's label in the language shown.
    void ApplyTexts();
    // The screen's orientation picks the pickers' code table.
    void ApplyLedType(int ledType);

    CTreeComboBox* EntryPicker() const { return entryPicker_; }
    CTreeComboBox* ExitPicker() const { return exitPicker_; }

    void OnEntryCheck();
    void OnExitCheck();
    void OnEntryPicked();
    void OnExitPicked();
    void OnEntrySpeed();
    void OnExitSpeed();
    void OnStay();

private:
    void FillSpeeds(QComboBox& list);
    std::int32_t SpeedOf(const QString& text) const;
    void ShowSpeed(QComboBox& list, std::int32_t speed);
    static void ShowCode(CTreeComboBox& picker, std::int32_t code);
    static void ShowFirst(CTreeComboBox& picker);

    Codes codes_;
    Texts texts_;
    EffectSettings& copy_;
    std::function<void(int)> send_;

    QGroupBox* frame_;
    QCheckBox* entryOn_;
    CTreeComboBox* entryPicker_;
    QLabel* entrySpeedLabel_;
    QComboBox* entrySpeed_;
    QLabel* stayLabel_;
    QLineEdit* stay_;
    QLabel* secondsLabel_;
    QCheckBox* exitOn_;
    CTreeComboBox* exitPicker_;
    QLabel* exitSpeedLabel_;
    QComboBox* exitSpeed_;
};

} // namespace korva
