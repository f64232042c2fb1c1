#include "shell/ui/guardedapplication.h"

#include <exception>
#include <optional>

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include "platform/qt/qtdialogs.h"
#include "platform/stallwatch.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // A window's repaint draws every widget in it (the start's first one loads the
    // fonts and styles too): named for the stall report, which else sees no label.
    std::optional<StallLabel> drawing;
    if (StallLabel::Watching() && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) &&
        (receiver->isWindowType() || (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())))
        drawing.emplace([&] { return QStringLiteral("window draw %1").arg(receiver->metaObject()->className()); });
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Escaped(e.what());
    } catch (...) {
        Escaped(nullptr);
    }
    return false;
}

void GuardedApplication::Escaped(const char* reason) noexcept
{
    try {
        const QString why = reason ? QString::fromUtf8(reason).trimmed() : QString();
        const QString text = why.isEmpty() ? UiTexts().Text(msg::ErrorEscapedNoReason)
                                           : UiTexts().Format(msg::ErrorEscaped, {why});
        qWarning("%s", qUtf8Printable(text));
        if (telling_.exchange(true))
            return;
        try {
            // Shown once the failed delivery has unwound: a modal loop inside a half-done
            // paint or mouse press would run on in the state the exception left behind.
            QMetaObject::invokeMethod(this, [this, text] { Show(text); }, Qt::QueuedConnection);
        } catch (...) {
            telling_ = false;
        }
    } catch (...) {
        // Out of memory, most likely: nothing more can be done here.
    }
}

void GuardedApplication::Show(const QString& text) noexcept
{
    try {
        if (dialogs_) {
            dialogs_->MessageBox(text, applicationName(), MB_OK, MB_ICONERROR);
        } else {
            QtDialogs box(activeWindow());
            box.MessageBox(text, applicationName(), MB_OK, MB_ICONERROR);
        }
    } catch (...) {
        // The box itself failed; the message is in the log.
    }
    telling_ = false;
}

} // namespace korva
