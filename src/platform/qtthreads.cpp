#include "platform/qtthreads.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include <QDBusConnection>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace korva {

namespace {

// Past four threads Qt's parts gain little: a large fill is held by memory more than
// by cores, and each kept thread takes address space.
constexpr int kMostDrawingThreads = 4;
// A thread the system did start runs well within this; one not running by then is
// taken as never started.
constexpr int kStartedWithinMs = 30000;

std::atomic<int> drawingThreadsKept{0};
std::atomic<std::int64_t> qtThreadsRefused{0};
QtMessageHandler handlerBeforeWatch = nullptr;

void CountRefusedQtThread(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // "QThread::start: Thread creation error (...)", "... stack size error".
    if (text.startsWith(QLatin1String("QThread::start:")))
        qtThreadsRefused.fetch_add(1, std::memory_order_relaxed);
    if (handlerBeforeWatch)
        handlerBeforeWatch(type, context, text);
}

} // namespace

void WatchRefusedQtThreads()
{
    static std::once_flag installed;
    std::call_once(installed, [] { handlerBeforeWatch = qInstallMessageHandler(CountRefusedQtThread); });
}

std::int64_t QtThreadsRefused()
{
    return qtThreadsRefused.load();
}

bool KeepDrawingThreads()
{
    if (drawingThreadsKept.load() > 0)
        return true;
    WatchRefusedQtThreads();
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return false;
    const int count = std::clamp(QThread::idealThreadCount(), 1, kMostDrawingThreads);
    pool->setExpiryTimeout(-1);
    pool->setStackSize(DrawingThreadStackBytes);
    pool->setMaxThreadCount(count);
    // Each part waits until every one has been handed out, so that each is given a
    // thread of its own: a part done early would leave its thread to the next part.
    // Shared: a thread that comes late may find the start gone.
    struct Gates {
        QSemaphore arrived;
        QSemaphore leave;
    };
    auto gates = std::make_shared<Gates>();
    const std::int64_t refusedBefore = QtThreadsRefused();
    int handed = 0;
    try {
        for (; handed < count; ++handed)
            pool->start([gates] {
                gates->arrived.release();
                gates->leave.acquire();
            });
    } catch (const std::bad_alloc&) {
    }
    const bool all = handed == count && QtThreadsRefused() == refusedBefore &&
                     gates->arrived.tryAcquire(handed, kStartedWithinMs);
    gates->leave.release(handed);
    if (!all)
        return false;
    drawingThreadsKept.store(count);
    return true;
}

void StartBusThread()
{
    // The one call that makes the connections' keeper, whose making starts the
    // thread, and asks nothing of it.
    QDBusConnection::disconnectFromBus(QStringLiteral("korva-no-connection"));
}

bool StartQtThreads()
{
    WatchRefusedQtThreads();
    StartBusThread();
    return KeepDrawingThreads() && QtThreadsRefused() == 0;
}

int DrawingThreadsKept()
{
    return drawingThreadsKept.load();
}

} // namespace korva
