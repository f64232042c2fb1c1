/*
 * Builds the animation pane on the clock pane's layout. It holds a group with the file,
 * frames-to-use and speed edits, the total label and the poster-editor button, plus the border
 * block. Each edit writes its value into the working copy and then sends its code to the view.
 * Opening a file reads back what the view's area holds afterwards. The poster button starts an
 * external editor file and, once that has started, asks the retitle worker to start. The worker's
 * pass opens its own X connection on the worker's thread at first use.
 */
#include "content/picture/ui/flashpro.h"

#include <memory>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "content/picture/retitleworker.h"
#include "content/text/ui/panecommon.h"
#include "launcher/posterlauncher.h"
#include "launcher/retitle.h"
#include "platform/processlist.h"
#include "platform/xcbwindowlist.h"
#include "platform/dialogs.h"
#include "shell/projectmodel.h"
#include "shell/ui/widgets/controlbutton.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Codes sent with the pane's message once the working copy holds the changed value.
constexpr int FileCode = 2530;
constexpr int FramesToUseCode = 2531;
constexpr int SpeedCode = 2532;

ClockPaneLayout FlashLayout()
{
    ClockPaneLayout s;
    s.message = UM_FLASHPRO;
    s.nameId = 1034;
    s.xId = 1035;
    s.yId = 1036;
    s.widthId = 1037;
    s.heightId = 1048;
    const int border[7] = {2533, 2534, 2535, 2536, 2537, 2538, 2539};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 675}, {1183, 676}, {1184, 677}, {1204, 678}, {1186, 679}, {1187, 680}, {1188, 681},
                {1229, 682}, {1230, 683}, {1199, 684}, {1200, 685}, {1231, 686}, {1059, 687}};
    s.fileNameSlot = 164;
    return s;
}

bool StartEditor(const QString& path)
{
    // Under X its window can be found and retitled.
    return StartDetached(path, !qEnvironmentVariableIsEmpty("DISPLAY")).has_value();
}

} // namespace

// Every run of the returned pass shares one Desktop through the shared pointer, so it sees the
// same process list and window list. tried limits the X connection attempt to the first run; a
// failed attempt is not retried and leaves every later run doing nothing.
RetitleWorker::Pass DesktopRetitlePass(const QString& newTitle)
{
    // Made on the worker's thread at its first pass: an X connection serves one thread.
    struct Desktop {
        ProcessList processes;
        std::unique_ptr<XcbWindowList> windows;
        bool tried = false;
    };
    auto desktop = std::make_shared<Desktop>();
    return [desktop, newTitle] {
        if (!desktop->tried) {
            desktop->tried = true;
            auto windows = std::make_unique<XcbWindowList>();
            if (windows->Available())
                desktop->windows = std::move(windows);
            else
                qInfo("No X display: the poster editor's window keeps its title.");
        }
        if (desktop->windows)
            RetitlePosterEditor(desktop->processes, *desktop->windows, newTitle);
    };
}

// The default starter and worker can be replaced afterwards through SetEditorStarter and
// SetRetitleWorker. ApplyTexts runs last, once every control exists.
CFlashpro::CFlashpro(const QString& programFolder, QWidget* parent)
    : CClockPane(FlashLayout(), std::make_unique<CFlashCrol>(), programFolder, parent),
      starter_(&StartEditor),
      worker_(std::make_unique<RetitleWorker>(DesktopRetitlePass()))
{
    BuildPropertyColumn();

    const QRect edit(206, 2, 420, 202);
    Make<QGroupBox>(1188, edit);
    const int ex = edit.x() + 8;
    Make<QLabel>(1229, {ex, 22, 64, 20});
    file_ = Make<QLineEdit>(1058, {ex + 66, 20, 270, 22});
    file_->setReadOnly(true);
    auto* open = Make<QPushButton>(1059, {ex + 342, 19, 60, 24});
    Make<QLabel>(1230, {ex, 54, 64, 20});
    framesToUse_ = Make<QLineEdit>(1060, {ex + 66, 52, 60, 22});
    Make<QLabel>(1199, {ex, 86, 64, 20});
    speed_ = Make<QLineEdit>(1061, {ex + 66, 84, 60, 22});
    Make<QLabel>(1200, {ex + 132, 86, 260, 20});
    Make<QLabel>(1231, {ex, 118, 64, 20});
    // Shows 0 until LoadKind or an open fills in the area's total.
    total_ = Make<QLabel>(1127, {ex + 66, 118, 60, 20}, QStringLiteral("0"));
    // The resource's own text, which no section of a language file relabels.
    auto* poster = Make<QPushButton>(1062, {ex, 156, 120, 28}, QStringLiteral("海报编辑器"));

    BuildBorderBlock({632, 2});

    connect(open, &QAbstractButton::clicked, this, &CFlashpro::OnOpen);
    connect(framesToUse_, &QLineEdit::textEdited, this, &CFlashpro::OnFramesToUse);
    connect(speed_, &QLineEdit::textEdited, this, &CFlashpro::OnSpeed);
    connect(poster, &QAbstractButton::clicked, this, &CFlashpro::OnPosterEditor);

    ApplyTexts();
}

CFlashpro::~CFlashpro() = default;

void CFlashpro::SetRetitleWorker(std::unique_ptr<RetitleWorker> worker)
{
    worker_ = std::move(worker);
}

void CFlashpro::ApplyKindTexts()
{
    ApplyResourceText(Control(1062), 688);
}

void CFlashpro::LoadKind(const CControlWindow& area)
{
    // The area given here must be a CFlashCrol; the static_cast does not check.
    const auto& flash = static_cast<const CFlashCrol&>(area);
    // Frames to use, speed and file name reach the copy only through their edits.
    WorkingCopy().TotalFrames = flash.TotalFrames;
    file_->setText(flash.FileName);
    framesToUse_->setText(QString::number(flash.FramesToUse));
    speed_->setText(QString::number(flash.Speed));
    total_->setText(QString::number(flash.TotalFrames));
}

void CFlashpro::OnOpen()
{
    const std::optional<QString> path =
        AskOpenPath({QStringLiteral("Data Files (*.Gif)"), QStringLiteral("All Files (*.*)")});
    if (!path)
        return;
    {
        const LoadGuard guard(*this);
        file_->setText(*path);
    }
    WorkingCopy().FileName = *path;
    // The view gets the new name and may refuse it; what the area then holds is read back below.
    Send(FileCode);
    // What the area holds now: the chosen file with its counts, or its own when the
    // choice was refused or its decode cancelled.
    const auto* model = dynamic_cast<const ProjectModel*>(WorkingCopy().ViewWindow);
    // Either cast yields null when the view is not a ProjectModel or the area is not an animation.
    // The edits and the copy then keep the chosen path.
    const auto* area = model ? dynamic_cast<const CFlashCrol*>(model->FindArea(WorkingCopy().Key)) : nullptr;
    if (area) {
        const LoadGuard guard(*this);
        file_->setText(area->FileName);
        framesToUse_->setText(QString::number(area->FramesToUse));
        total_->setText(QString::number(area->TotalFrames));
        WorkingCopy().FileName = area->FileName;
        WorkingCopy().FramesToUse = area->FramesToUse;
        WorkingCopy().TotalFrames = area->TotalFrames;
    }
}

// The typed number is capped at the copy's TotalFrames, and the edit is rewritten to the capped
// value. Example: with 12 total frames, typing 30 leaves 12 in the edit and in the copy before the
// code is sent.
void CFlashpro::OnFramesToUse()
{
    CFlashCrol& copy = WorkingCopy();
    std::int32_t frames = pane::DigitRule(framesToUse_->text());
    if (frames > copy.TotalFrames) {
        frames = copy.TotalFrames;
        const LoadGuard guard(*this);
        framesToUse_->setText(QString::number(frames));
    }
    copy.FramesToUse = frames;
    Send(FramesToUseCode);
}

void CFlashpro::OnSpeed()
{
    // Speed has no cap; whatever DigitRule yields is sent.
    WorkingCopy().Speed = pane::DigitRule(speed_->text());
    Send(SpeedCode);
}

QString CFlashpro::EditorPath() const
{
    return QDir(programFolder_).absoluteFilePath(QStringLiteral("zurovi/qorn.bin"));
}

void CFlashpro::OnPosterEditor()
{
    const QString path = EditorPath();
    // No regular file at the path, no starter, and a failed start all give the same message, and
    // then the worker is not asked to start.
    if (!QFileInfo(path).isFile() || !starter_ || !starter_(path)) {
        PaneDialogs().MessageBox(QStringLiteral("海报编辑打开失败！加载qorn.bin文件出错！"), QStringLiteral("err!"), MB_OK);
        return;
    }
    // The worker is asked to start only after the editor has started; a null worker is skipped.
    if (worker_)
        worker_->Start();
}

} // namespace korva
