#pragma once

#include <atomic>

#include <QApplication>

namespace korva {

class Dialogs;

// The programs' application object, with one last guard on event delivery. Every
// path handles its own failures; what still escapes a slot, a timer or a paint would
// end the program in std::terminate and take the user's unsaved work with it. Here it
// is told to the user instead, and the program goes on.
//
// A window the system gave no memory to draw on is not drawn: Qt's drawing would go
// on with a painter that draws nothing and crash in its own code (a group box's
// frame). Where that is the first window, the program cannot be used at all: it says
// so on the standard error and its loop ends with 1 (CannotDraw()).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Where the message goes; null (the default): a message box over the active window.
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // The first window could not be drawn: the program ends.
    bool CannotDraw() const { return cannotDraw_; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Escaped(const char* reason) noexcept;
    void Show(const QString& text) noexcept;
    // A paint that found no memory for its window's drawing.
    void NoSurface() noexcept;

    Dialogs* dialogs_ = nullptr;
    // A message is waiting or on screen: what escapes meanwhile, the showing itself
    // included, is only logged, so one fault cannot stack boxes without end. Atomic:
    // Qt 6 also delivers the events of other threads' loops through notify.
    std::atomic<bool> telling_ = false;
    // A window has been drawn; and the first one could not be.
    bool drawn_ = false;
    bool cannotDraw_ = false;
};

} // namespace korva
