#include "platform/quitsignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace korva {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read on the event loop.
int g_pair[2] = {-1, -1};

// What each signal did before; put back when the handler goes.
struct Previous {
    struct sigaction action = {};
    bool replaced = false;
};
Previous g_previous[std::size(kSignals)];

std::atomic<bool> g_quitAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Saves under way (QuitWaits), and a quit that waits for them.
std::atomic<int> g_saves{0};
std::atomic<bool> g_quitWaiting{false};

extern "C" void OnQuitSignal(int signal)
{
    const int saved = errno;
    g_quitAsked.store(true);
    const char byte = static_cast<char>(signal);
    // Non-blocking: when the pair is full a quit is already on its way.
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    if (g_pair[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) {
        g_pair[0] = g_pair[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        Previous& previous = g_previous[i];
        previous.replaced = false;
        if (::sigaction(kSignals[i], nullptr, &previous.action) != 0)
            continue;
        // A signal ignored when the program started stays ignored: "nohup korva"
        // outlives its terminal.
        if (!(previous.action.sa_flags & SA_SIGINFO) && previous.action.sa_handler == SIG_IGN)
            continue;
        previous.replaced = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_previous[i].replaced)
            ::sigaction(kSignals[i], &g_previous[i].action, nullptr);
        g_previous[i].replaced = false;
    }
    delete notifier_;
    g_quitAsked.store(false);
    g_quitWaiting.store(false);
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void QuitSignals::Drain()
{
    char bytes[64];
    while (::read(g_pair[1], bytes, sizeof bytes) > 0) {
    }
    // A save under way ends first: the last QuitWaits ends the program.
    if (g_saves.load() > 0) {
        g_quitWaiting.store(true);
        return;
    }
    // exit, not quit: a quit asks the windows to close, and the main window asks
    // about saving, which nobody answers at log-out.
    QCoreApplication::exit(0);
}

bool QuitAsked()
{
    return g_quitAsked.load() && g_saves.load() == 0;
}

QuitWaits::QuitWaits()
{
    g_saves.fetch_add(1);
}

QuitWaits::~QuitWaits()
{
    if (g_saves.fetch_sub(1) == 1 && g_quitWaiting.exchange(false))
        QCoreApplication::exit(0);
}

} // namespace korva
