#pragma once

#include <array>
#include <map>
#include <memory>

#include <QWidget>

#include "platform/dialogs.h"
#include "poster/postereditor.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace korva {

class ImageControl;
class SelectionShape;

// The poster editor's window. It shows the state of its PosterEditor and hands every
// click, drag and tick to it; the editor does the work.
class Tmain : public QWidget {
    Q_OBJECT
public:
    // Client area of the window.
    static constexpr int FormWidth = 710;
    static constexpr int FormHeight = 680;

    Tmain(Dialogs& dialogs, const QString& programFolder, QWidget* parent = nullptr);
    ~Tmain() override;

    PosterEditor& Editor() { return editor_; }

    // The controls, by the names the editor's commands use.
    QScrollArea* canvasArea = nullptr;
    QFrame* Panel1 = nullptr;
    ImageControl* backimg = nullptr;
    SelectionShape* s1 = nullptr;
    QGroupBox* gb1 = nullptr;
    QPushButton* openpic = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QGroupBox* gb2 = nullptr;
    QPlainTextEdit* m1 = nullptr;
    QPushButton* newwords = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QSpinBox* UpDown1 = nullptr;
    std::array<QToolButton*, PosterEditor::GlyphButtonCount> GlyphButtons{};
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QTimer* Timer1 = nullptr;

    // The image control of a box slot, or null.
    ImageControl* BoxImage(int slot) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Connect();
    void Sync();
    void SyncBoxes();
    void SyncMemo();
    void SetNativeCaption(const QString& caption);

    Dialogs& dialogs_;
    PosterEditor editor_;
    std::map<int, ImageControl*> boxImages_;
    bool syncing_ = false;
};

} // namespace korva
