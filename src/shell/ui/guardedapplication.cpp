#include "shell/ui/guardedapplication.h"

#include <exception>
#include <optional>

#include <QBackingStore>
#include <QEvent>
#include <QMetaObject>
#include <QPaintDevice>
#include <QWidget>

#include "platform/qt/qtdialogs.h"
#include "platform/stallwatch.h"
#include "platform/startlimits.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// What an event the loop hands out is, for the stall report; empty for the many that
// never hold the window (a nested send, a move, a hover).
QString EventLabel(const QObject* receiver, const QEvent* event)
{
    const char* what = nullptr;
    switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::Expose:
        // A window's repaint draws every widget in it (the start's first one loads the
        // fonts and styles too).
        if (receiver->isWindowType() ||
            (receiver->isWidgetType() && static_cast<const QWidget*>(receiver)->isWindow()))
            what = "window draw";
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        what = "key";
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        what = "click";
        break;
    case QEvent::Timer:
        what = "timer";
        // A timer object says little: whose timer it is says more.
        if (receiver->parent() && !receiver->isWidgetType())
            receiver = receiver->parent();
        break;
    case QEvent::MetaCall:
        what = "queued call";
        break;
    case QEvent::Close:
        what = "close";
        break;
    default:
        break;
    }
    return what ? QStringLiteral("%1 %2").arg(QLatin1String(what), QLatin1String(receiver->metaObject()->className()))
                : QString();
}

// What a widget's paint would draw on: its window's surface, when it is drawn into
// one (not into a picture of it).
enum class PaintSurface { Other, Held, Missing };

PaintSurface PaintSurfaceOf(const QObject* receiver)
{
    if (!receiver->isWidgetType())
        return PaintSurface::Other;
    QBackingStore* store = static_cast<const QWidget*>(receiver)->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device)
        return PaintSurface::Other;
    return device->width() > 0 && device->height() > 0 ? PaintSurface::Held : PaintSurface::Missing;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        switch (PaintSurfaceOf(receiver)) {
        case PaintSurface::Missing:
            NoSurface();
            return true;
        case PaintSurface::Held:
            drawn_ = true;
            break;
        case PaintSurface::Other:
            break;
        }
    }
    // Named for the stall report: what the loop handed out holds the window until it
    // has been handled, whatever runs inside it without a label of its own.
    std::optional<StallLabel> doing;
    if (StallLabel::Watching())
        if (QString what = EventLabel(receiver, event); !what.isEmpty())
            doing.emplace(what);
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

void GuardedApplication::NoSurface() noexcept
{
    // A later window left undrawn leaves the others at work; without any, nothing can
    // be done with the program.
    if (drawn_ || cannotDraw_)
        return;
    cannotDraw_ = true;
    SayCannotStart(applicationName(), UiTexts().Text(msg::SystemResourcesShort));
    QCoreApplication::exit(1);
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
