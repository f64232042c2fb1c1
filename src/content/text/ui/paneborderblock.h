#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace korva {

class CColorSelectComboBox;
class CControlWindow;
class FramePictureList;
struct FRAMENOTICE;

// The border block of a pane: the border switch, the three picture classes with
// their lists, the border colour, speed and effect. It edits the border fields of the
// pane's working copy and reports each edit by its code; switching the border sends
// the border notice first and the on/off code second.
class PaneBorderBlock : public QObject {
    Q_OBJECT
public:
    struct Codes {
        int on = 0;
        int oneColour = 0;
        int multiColour = 0;
        int colour = 0;
        int speed = 0;
        int custom = 0;
        int effect = 0;
    };
    struct Hooks {
        std::function<void(int code)> send;
        std::function<void(FRAMENOTICE& notice)> sendNotice;
        // The area last loaded into the pane (null when it is gone).
        std::function<CControlWindow*()> loadedArea;
    };

    // Makes the controls on the pane, the block's frame at origin (264 x 202).
    PaneBorderBlock(QWidget* pane, QPoint origin, const Codes& codes, CControlWindow& copy, Hooks hooks,
                    const QString& programFolder);

    // The six border effects by number, in the language shown.
    static QStringList EffectNames();

    // Start state: the one-colour class chosen, everything but the switch disabled.
    void Start();
    // The block's words in the language shown; the lists from the folders and their
    // defaults ("1", speed 1, turning clockwise, red).
    void ApplyTexts();
    // Copies the area's border fields and shows them.
    void Load(const CControlWindow& area);

    void OnFrameEnable();
    void OnClass(int which);
    void OnPicture(int which);
    void OnColour();
    void OnSpeed();
    void OnEffect();

private:
    void EnableClass(int which);
    bool TakePicture(int which, bool setClass);

    Codes codes_;
    CControlWindow& copy_;
    Hooks hooks_;
    QString programFolder_;

    QGroupBox* frame_;
    QGroupBox* classFrame_;
    QCheckBox* enable_;
    QRadioButton* radios_[3];
    FramePictureList* lists_[3]; // one colour, multi-colour, custom
    QPushButton* define_;
    QLabel* colourLabel_;
    CColorSelectComboBox* colour_;
    QLabel* speedLabel_;
    QComboBox* speed_;
    QLabel* effectLabel_;
    QComboBox* effect_;
};

} // namespace korva
