#pragma once

// Answers the next dialog the program shows modally. Work the program waits for may run
// an event loop of its own (its progress window's) before the dialog is shown, so the
// answer looks at every turn of whatever loop runs rather than once at the first.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QTimer>

namespace korva::test {

class ModalAnswer {
public:
    // `answer` is given the first dialog other than a progress window that is shown
    // modally while this object lives, once.
    explicit ModalAnswer(std::function<void(QDialog&)> answer) : answer_(std::move(answer))
    {
        look_.setInterval(2);
        QObject::connect(&look_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || qobject_cast<QProgressDialog*>(dialog))
                return;
            look_.stop();
            answered_ = true;
            answer_(*dialog);
        });
        look_.start();
    }

    bool Answered() const { return answered_; }

private:
    std::function<void(QDialog&)> answer_;
    QTimer look_;
    bool answered_ = false;
};

} // namespace korva::test
