#include "link/responsivejob.h"

#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/workthread.h"

namespace korva {

void RunResponsive(const std::function<void()>& job)
{
    if (!QCoreApplication::instance()) {
        job();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker;
    try {
        worker = StartWorkThread([&] {
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (!worker.joinable()) {
        // No thread to be had: the job runs here, the window waiting for it.
        job();
        return;
    }
    // The timer wakes the wait; input stays queued for after the job.
    QTimer poll;
    poll.start(10);
    while (!done.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    poll.stop();
    worker.join();
    QCoreApplication::sendPostedEvents();
    if (error)
        std::rethrow_exception(error);
}

} // namespace korva
