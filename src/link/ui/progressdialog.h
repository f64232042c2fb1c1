#pragma once

#include <memory>

#include <QDialog>

#include "link/linkprogress.h"
#include "shell/progressinfo.h"

class QGroupBox;
class QLabel;
class QProgressBar;

namespace korva {

class InputHold;

// The progress window of the card link and the compilers: two bars (total and
// data processing) with their percent texts and a status line. Modeless in the
// framework's sense (the command goes on while it shows), but it keeps input from
// the other windows while shown, since the command's nested wait must not start
// anything else: keys typed there are given to them once it closes. It never takes
// the keyboard, from them or from another program.
class CProgress : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    explicit CProgress(QWidget* owner = nullptr);
    ~CProgress() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowWindow() override;
    bool IsWindowShown() const override { return shown_; }

    // What the window shows.
    int TotalPosition() const;
    int DataPosition() const;
    QString TotalPercentText() const;
    QString DataPercentText() const;
    QString StatusText() const;

protected:
    void reject() override {}                       // Esc does not close it
    void closeEvent(QCloseEvent* event) override;   // only UM_PROGRESSCLOSE does

private:
    void ApplyTexts();
    void ShowProgress(const PROGRESSINFO& info);

    QGroupBox* group_;
    QLabel* totalLabel_;
    QLabel* dataLabel_;
    QProgressBar* totalBar_;
    QProgressBar* dataBar_;
    QLabel* totalPercent_;
    QLabel* dataPercent_;
    QLabel* status_;
    bool shown_ = false;
    std::unique_ptr<InputHold> hold_;
};

} // namespace korva
