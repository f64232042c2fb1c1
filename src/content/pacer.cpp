/*
 * Pauses for a given time. Off the application's event thread it simply sleeps. On that thread it
 * handles pending events other than user input in slices until the time is up, sleeping 1 ms
 * between passes so the loop does not spin.
 */
#include "content/pacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace korva {

void EventLoopPacer::Wait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Without an application object, this counts as off the event thread.
    const bool onEventThread = QCoreApplication::instance()
                               && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!onEventThread) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    for (qint64 left = milliseconds; left > 0; left = milliseconds - timer.elapsed()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(left));
        if (timer.elapsed() < milliseconds)
            QThread::msleep(1);
    }
}

} // namespace korva
