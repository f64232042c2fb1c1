#include "link/linkworker.h"

#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "link/linkprogress.h"
#include "platform/workthread.h"

namespace korva {

namespace {

class DirectSink : public ProgressSink {
public:
    explicit DirectSink(LinkProgress& progress) : progress_(progress) {}
    void Step(int totalStep, int dataStep, const QString& text) override
    {
        progress_.StepProgress(totalStep, dataStep, text);
    }
    void Reset() override { progress_.ResetProgress(); }

private:
    LinkProgress& progress_;
};

// The worker's calls wait here until the UI thread takes them, in order. Only this
// lock is shared between the threads: the worker never calls into Qt.
class QueuedSink : public ProgressSink {
public:
    void Step(int totalStep, int dataStep, const QString& text) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({false, totalStep, dataStep, text});
    }
    void Reset() override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({true, 0, 0, QString()});
    }
    void Finish(std::exception_ptr error)
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        finished_ = true;
    }
    // Applies what has come; true once the job has ended and all of it is applied.
    bool Drain(LinkProgress& progress)
    {
        std::vector<Call> calls;
        bool finished;
        {
            std::lock_guard lock(mutex_);
            calls.swap(calls_);
            finished = finished_;
        }
        for (const Call& c : calls) {
            if (c.reset)
                progress.ResetProgress();
            else
                progress.StepProgress(c.totalStep, c.dataStep, c.text);
        }
        return finished;
    }
    std::exception_ptr Error()
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    struct Call {
        bool reset;
        int totalStep;
        int dataStep;
        QString text;
    };
    std::mutex mutex_;
    std::vector<Call> calls_;
    bool finished_ = false;
    std::exception_ptr error_;
};

// How often the waiting UI thread looks for progress; the bars need no more.
constexpr int kPollMilliseconds = 10;

} // namespace

void RunOffUiThread(LinkProgress& progress, const std::function<void(ProgressSink&)>& job)
{
    if (!progress.IsShown())
        progress.ShowProgress();
    if (!QCoreApplication::instance()) {
        DirectSink sink(progress);
        job(sink);
        return;
    }
    QueuedSink sink;
    std::thread worker;
    try {
        worker = StartWorkThread([&] {
            std::exception_ptr error;
            try {
                job(sink);
            } catch (...) {
                error = std::current_exception();
            }
            sink.Finish(error);
        });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (!worker.joinable()) {
        // No thread to be had: the job runs here, its progress shown as it goes.
        DirectSink direct(progress);
        job(direct);
        return;
    }
    // The timer wakes the wait below; every other event of this thread (paint,
    // input to the modal progress window) is handled meanwhile. Not a
    // QEventLoop::exec: an application quit must not end this wait early.
    QTimer poll;
    poll.start(kPollMilliseconds);
    while (!sink.Drain(progress))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    poll.stop();
    worker.join();
    if (std::exception_ptr error = sink.Error())
        std::rethrow_exception(error);
}

} // namespace korva
