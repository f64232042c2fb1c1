#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include "platform/messages.h"
#include "shell/programdata.h"

namespace korva {

// A pane of the main frame: a child window that takes the private messages the
// frame routes to it.
class PaneWindow : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit PaneWindow(QWidget* parent = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // UM_LEDTYPE: a pane with effect pickers gives both the screen orientation
    // (1 horizontal, 2 vertical) and rebuilds their effect lists.
    virtual void ApplyLedType(int ledType);

    // Widens every label, check box and radio button narrower than its text and
    // moves what stands to its right along, growing the group boxes around them
    // (and moving what stands beside a grown group). Run after the texts change:
    // each run starts again from the pane's own geometry, so a shorter text in
    // another language gives the compact layout back.
    void FitLabelsToTexts();

    // Before the pane shows another object, and before a command reads or writes the
    // project: the control being typed in is left for a moment, as a click elsewhere
    // would leave it, so that what it holds and has not yet sent goes to the object it
    // was typed for. The control keeps the focus.
    void FinishTyping();

protected:
    // Held around a reload of the pane. The control that has the focus keeps it, and
    // focus changes that the reload causes (a control disabled and enabled again)
    // reach no control while it is held. What the control typed in then shows:
    enum class Typed {
        // Another object's own value: nothing of the typing is kept.
        Dropped,
        // The same object again (the frame shows it after each change the pane
        // sends): the edit keeps its text, cursor and selection, whatever the reload
        // wrote into it.
        Kept,
        // The same object after its edit was refused or cancelled: the value it holds,
        // a line's cursor at its end, a text's where it was as far as the text reaches.
        Refused,
    };
    class TypingKeeper {
    public:
        TypingKeeper(QWidget& pane, Typed typed);
        ~TypingKeeper();
        TypingKeeper(const TypingKeeper&) = delete;
        TypingKeeper& operator=(const TypingKeeper&) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> held_;
    };
};

// The page of a content kind whose pane comes later: it takes every message and
// changes nothing.
class EmptyPane : public PaneWindow {
    Q_OBJECT
public:
    using PaneWindow::PaneWindow;
};

} // namespace korva
