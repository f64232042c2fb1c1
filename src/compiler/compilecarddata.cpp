#include "compiler/compilecarddata.h"

#include <algorithm>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "compiler/barledlayout.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/compileprogress.h"
#include "content/pacer.h"
#include "compiler/posterledlayout.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/safesave.h"
#include "shell/projectmodel.h"
#include "texts/uitexttable.h"
#include "texts/writefailure.h"

namespace korva {

namespace {

// The schedule as the project file holds it, the clock left out: the dialog always
// offers the present as the clock to set.
QByteArray StoredSchedule(CProjectSet schedule)
{
    schedule.ClockDate = OleDateTime();
    schedule.ClockTime = OleDateTime();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    schedule.Serialize(ar);
    ar.Close();
    return bytes;
}

} // namespace

CompileServices& DefaultCompileServices()
{
    static EventLoopPacer pacer;
    static CompileServices services = [] {
        CompileServices s;
        s.pacer = &pacer;
        return s;
    }();
    return services;
}

QString CardDataFilePath()
{
    // Without an application name the data location is the shared parent folder.
    const bool named = !QCoreApplication::applicationName().isEmpty();
    const QString base = QStandardPaths::writableLocation(named ? QStandardPaths::AppDataLocation
                                                                : QStandardPaths::GenericDataLocation);
    QString folder = named ? base : base + QStringLiteral("/KORVA");
    if (base.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.korva");
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(folder).filePath(QStringLiteral("KORVAD.BIN"));
}

bool CompileCardFile(ProjectModel& view, const CardLayout& layout, const QString& path, const CompileServices& services)
{
    CompileProgress* progress = services.progress;
    auto fail = [&](const QString& text) {
        if (progress)
            progress->CloseProgress();
        if (Dialogs* dialogs = view.dialogs())
            dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return false;
    };
    auto paceStep = [&] {
        if (services.pacer)
            services.pacer->Wait(PaceWaitMs);
        if (progress)
            progress->StepProgress(1, 5, UiTexts().Text(PackingTextSlot));
        if (services.pacer)
            services.pacer->Wait(PaceWaitMs);
    };

    // An area left out of the open holds nothing to pack: it must be made smaller
    // (or deleted) first. All of them are named, as the preview names them; one too
    // large to draw with its size.
    const QStringList leftOut = view.LeftOutNames(false);
    const QStringList notDrawable = view.NotDrawableMessages();
    if (!leftOut.isEmpty() || !notDrawable.isEmpty()) {
        if (progress)
            progress->CloseProgress();
        QStringList text;
        QStringList detail;
        if (!leftOut.isEmpty()) {
            const MessageNames names = NamesForMessage(leftOut);
            text << EndingOnNames(LeftOutCompileMessage(names.inText), names);
            detail << names.detail;
        }
        if (!notDrawable.isEmpty()) {
            const MessageNames lines = LinesForMessage(notDrawable);
            text << lines.inText;
            detail << lines.detail;
        }
        detail.removeAll(QString());
        if (Dialogs* dialogs = view.dialogs())
            dialogs->DetailedMessageBox(text.join(QLatin1Char('\n')), detail.join(QLatin1Char('\n')),
                                        QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return false;
    }

    // The dialog offers the present as the clock value to set.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QTime time = now.time();
    view.ProjectSchedule.ClockDate = OleDateTime(today.year(), today.month(), today.day(), 0, 0, 0);
    view.ProjectSchedule.ClockTime = OleDateTime(1899, 12, 30, time.hour(), time.minute(), time.second());

    if (progress)
        progress->CloseProgress();
    const CProjectSet before = view.ProjectSchedule;
    if (services.confirmSchedule && !services.confirmSchedule(view.ProjectSchedule))
        return false;
    // The schedule is part of the project; the clock offered is always now and is no
    // change of the user's.
    if (StoredSchedule(view.ProjectSchedule) != StoredSchedule(before))
        view.Modified = true;

    if (progress) {
        progress->ShowProgress();
        progress->StepProgress(0, 0, UiTexts().Text(PackingTextSlot));
    }

    // Written beside the old file and put in its place only when whole.
    SafeSave file(path);
    // Why, as a save tells it: in the language shown.
    if (!file.Open())
        return fail(NotWrittenText(path, file.ErrorCode()));
    paceStep();

    // The kinds' own pauses, and the data bar moved across the parts of a long one.
    struct ShowingPacer final : Pacer {
        Pacer* pause = nullptr;
        CompileProgress* progress = nullptr;
        int shown = 0; // of the part under way, percent
        void Wait(int ms) override
        {
            if (pause)
                pause->Wait(ms);
        }
        void Packed(int done, int total) override
        {
            if (!progress || total <= 0)
                return;
            if (done <= 1)
                shown = 0;
            const int share = int(qint64(std::min(done, total)) * 100 / total);
            if (share > shown)
                progress->StepProgress(0, share - shown, UiTexts().Text(PackingTextSlot));
            shown = std::max(shown, share);
        }
    } showing;
    showing.pause = services.pacer;
    showing.progress = progress;
    CardSources defaultSources(&showing);
    CardDataCompiler compiler(view, layout, services.sources ? *services.sources : defaultSources);
    compiler.SetPaceStep(paceStep);
    std::vector<std::uint8_t> bytes;
    QString error;
    if (!compiler.Build(bytes, &error)) {
        file.Cancel();
        return fail(error);
    }
    const QByteArrayView data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // The new file in place is the card's data, though its folder's flush failed after.
    if (!file.Write(data) || (!file.Commit() && !file.InPlace())) {
        const int err = file.ErrorCode();
        file.Cancel();
        return fail(NotWrittenText(path, err));
    }
    return true;
}

const CardLayout* CardLayoutFor(std::int32_t ledType)
{
    static const PosterLedLayout poster;
    static const BarLedLayout bar;
    switch (ledType) {
    case PosterLed:
        return &poster;
    case BarLed:
        return &bar;
    default:
        return nullptr;
    }
}

bool CompileCardData(ProjectModel& view, const QString& path, const CompileServices& services)
{
    const CardLayout* layout = CardLayoutFor(view.LedParameters.LedType);
    return layout && CompileCardFile(view, *layout, path, services);
}

} // namespace korva
