/*
 * Starts qorn.bin from a folder and runs a phase machine on one single-shot timer. With windows
 * the phases go Idle, Waiting and then Polling until a pass finds no window; without them they go
 * Idle, Watching and then Ended when the process dies. In Polling, each timer tick sends
 * UM_RETITLE to the launcher itself, so every retitling pass runs in windowProc. The timer
 * restarts only after a pass returns.
 */
#include "launcher/posterlauncher.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "launcher/retitle.h"
#include "platform/dialogs.h"
#include "platform/processlist.h"

namespace korva {

std::optional<qint64> StartDetached(const QString& program, bool underXcb)
{
    QProcess process;
    process.setProgram(program);
    if (underXcb) {
        // The child gets the whole system environment plus QT_QPA_PLATFORM=xcb.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
    }
    qint64 pid = 0;
    // The pid is only valid when startDetached succeeds.
    if (!process.startDetached(&pid))
        return std::nullopt;
    return pid;
}

PosterLauncher::PosterLauncher(QString folder, const ProcessList& processes, WindowList* windows,
                               ProgramStarter starter, Dialogs& dialogs, LauncherTimings timings)
    : folder_(std::move(folder)), processes_(processes), windows_(windows), starter_(std::move(starter)),
      dialogs_(dialogs), timings_(timings)
{
    // One shot, started again after each pass: a pass never overlaps the next.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PosterLauncher::Tick);
}

bool PosterLauncher::Start()
{
    // One start per launcher: after Ended this returns false as well.
    if (phase_ != Phase::Idle)
        return false;
    const QString path = QDir(folder_).absoluteFilePath(QStringLiteral("qorn.bin"));
    const QFileInfo file(path);
    std::optional<qint64> pid;
    // A missing or non-executable file skips the starter and gets the same message.
    if (file.isFile() && file.isExecutable())
        pid = starter_(path, windows_ != nullptr);
    if (!pid) {
        dialogs_.MessageBox(QStringLiteral("打开qorn.bin文件失败!"), QStringLiteral("失败！"), MB_OK);
        // Ends without emitting ended(), since nothing was started.
        phase_ = Phase::Ended;
        return false;
    }
    pid_ = *pid;
    if (windows_) {
        // The start returns before the editor shows its window: wait for it first.
        phase_ = Phase::Waiting;
        waited_.start();
        timer_.start(timings_.waitStep);
    } else {
        phase_ = Phase::Watching;
        timer_.start(timings_.pollInterval);
    }
    return true;
}

LRESULT PosterLauncher::windowProc(UINT message, WPARAM, LPARAM)
{
    // A stray UM_RETITLE outside Polling, for example after End, is ignored.
    if (message != UM_RETITLE || phase_ != Phase::Polling)
        return 0;
    // A true pass keeps polling; the first false one ends the launcher.
    if (Pass())
        timer_.start(timings_.pollInterval);
    else
        End();
    return 0;
}

bool PosterLauncher::Pass()
{
    ++passes_;
    // Only reached in Waiting or Polling, which Start sets only when windows_ is not null.
    return RetitlePosterEditor(processes_, *windows_, kLauncherTitle, pid_);
}

void PosterLauncher::Tick()
{
    switch (phase_) {
    case Phase::Waiting:
        if (Pass()) {
            phase_ = Phase::Polling;
            timer_.start(timings_.pollInterval);
        } else if (!processes_.Running(pid_) || waited_.elapsed() >= timings_.waitBound.count()) {
            // No window came: the polls decide, starting now.
            phase_ = Phase::Polling;
            sendMessage(this, UM_RETITLE);
        } else {
            timer_.start(timings_.waitStep);
        }
        break;
    case Phase::Polling:
        sendMessage(this, UM_RETITLE);
        break;
    case Phase::Watching:
        // Without windows only the process's life is watched.
        if (processes_.Running(pid_))
            timer_.start(timings_.pollInterval);
        else
            End();
        break;
    case Phase::Idle:
    case Phase::Ended:
        break;
    }
}

void PosterLauncher::End()
{
    phase_ = Phase::Ended;
    timer_.stop();
    emit ended();
}

} // namespace korva
