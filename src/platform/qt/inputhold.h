#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QEvent;
class QMouseEvent;
class QWidget;
class QWindow;

namespace korva {

// Input for other windows than a progress window's, taken while its work runs. The
// progress window takes no keyboard from the field typed in: keys that reach it are
// kept for the window that had the keyboard, all but Escape, and of its clicks only
// those on its Cancel count. A box shown meanwhile (a message, a question) takes its
// own input; what it would block of the input given back is kept again, with all that
// comes after it, until it has gone. Another progress window's input is its own.
class InputHold : public QObject {
public:
    // What becomes of the other windows' input while the work runs.
    enum class Others {
        // The work goes on beside them (an edit's, a save's): what is typed or
        // clicked in them, or a close, is kept and given to them in order once the
        // work has ended.
        Kept,
        // The work stands over them (an open's, the card link's): what is typed in
        // them, and a close, is kept so; a click goes nowhere, as they show what the
        // work is changing. Escape typed into any of them cancels the work, where it
        // can be cancelled.
        KeysKept,
    };

    explicit InputHold(QWidget* window);
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // From the first look at the work on, whatever comes for another window is taken
    // in the order it comes, queued before the work began or not. `cancel`: what
    // Escape does while the work stands over the windows (none: it is kept as a key).
    void Begin(Others others, std::function<void()> cancel = {});
    void End();
    bool Working() const { return working_; }

    // What is held goes to its receivers, in order, unless a box it would not reach is
    // up: then it goes once the box has. `atEnd`: it goes now, the window going.
    void Release(bool atEnd = false);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void SetWorking(bool on);
    void Watch(bool on);
    void Settle();
    bool ForProgressWindow(QObject* receiver, QEvent* event);
    bool OnCancel(QObject* receiver, const QMouseEvent* event) const;
    QWidget* ShownSince() const;
    QWindow* KeysTo() const;

    QPointer<QWidget> window_;
    const QWidget* registered_ = nullptr;
    QPointer<QWindow> keysTo_;
    QPointer<QWidget> modalBefore_;
    Others others_ = Others::Kept;
    std::function<void()> cancel_;
    bool working_ = false;
    bool watching_ = false;
    QTimer look_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    // Given back and not yet come to the filter (only compared, never read).
    std::unordered_set<const QEvent*> given_;
};

} // namespace korva
