#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "content/clock/ui/clockpane.h"
#include "content/picture/flashcrol.h"
#include "content/picture/retitleworker.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

// The pass the pane's worker runs: the processes of /proc and the windows of the X
// display (over a connection of the worker's own), the editor's window given
// newTitle. Without an X display there is nothing to retitle: the pass does nothing.
RetitleWorker::Pass DesktopRetitlePass(const QString& newTitle = kPaneEditorTitle);

// The property pane of the animation kind: the GIF file with its open button, the
// frames to use, the speed, the total frames, the poster editor's button and the
// border block. It talks to the view with UM_FLASHPRO (codes 2525-2539).
class CFlashpro : public CClockPane {
    Q_OBJECT
public:
    // Starts the editor file; false when it did not start.
    using EditorStarter = std::function<bool(const QString& path)>;

    explicit CFlashpro(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~CFlashpro() override;

    CFlashCrol& WorkingCopy() { return static_cast<CFlashCrol&>(Copy()); }

    // The poster editor beside the program: <program folder>/zurovi/qorn.bin.
    QString EditorPath() const;
    // The poster button: starts the editor (each press once more) and, at the first
    // press, the one worker that retitles its window; a missing or failing editor
    // file is told to the user and starts nothing.
    void OnPosterEditor();

    // For tests: how the editor is started and what the worker runs.
    void SetEditorStarter(EditorStarter starter) { starter_ = std::move(starter); }
    void SetRetitleWorker(std::unique_ptr<RetitleWorker> worker);
    RetitleWorker& Worker() { return *worker_; }

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    void OnOpen();
    void OnFramesToUse();
    void OnSpeed();

    EditorStarter starter_;
    std::unique_ptr<RetitleWorker> worker_;
    QLineEdit* file_ = nullptr;
    QLineEdit* framesToUse_ = nullptr;
    QLineEdit* speed_ = nullptr;
    QLabel* total_ = nullptr;
};

} // namespace korva
