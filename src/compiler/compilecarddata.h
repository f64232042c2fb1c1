#pragma once

#include <cstdint>
#include <functional>

#include <QString>

namespace korva {

class CardLayout;
class CardSources;
class ProjectModel;
class CompileProgress;
class CProjectSet;
class Pacer;

// What a compile asks of the user and shows while it runs.
struct CompileServices {
    // The screen-schedule dialog, run on the view's schedule record; true for OK.
    // Empty: the schedule is taken as it stands.
    std::function<bool(CProjectSet&)> confirmSchedule;
    // The pause of every pace step; null: no pause.
    Pacer* pacer = nullptr;
    // The progress window; null: nothing is shown.
    CompileProgress* progress = nullptr;
    // Where card data comes from; null: each kind's own Compile.
    CardSources* sources = nullptr;
};

// The services CKORVAView::CompileCardData uses: the user interface installs its
// schedule dialog and progress window here at start; the pace is the real one.
CompileServices& DefaultCompileServices();

// The pause before and after each pace step, in milliseconds.
constexpr int PaceWaitMs = 10;
// "正在打包生成数据..." on the progress window while a compile runs.
constexpr int PackingTextSlot = 512;

// The card data file's place for the transfers: KORVAD.BIN in the user's own
// application-data folder (made, readable by the user only, when missing).
QString CardDataFilePath();

// Compiles the project into the card data file at path: sets the schedule's
// clock to now, runs the schedule dialog (Cancel: false, nothing written), then
// builds the file behind the progress window and puts it in place of an old one
// only when it is whole. Any failure is told to the user and gives false; the
// progress window is closed then. On success it stays open for the transfer.
bool CompileCardFile(ProjectModel& view, const CardLayout& layout, const QString& path, const CompileServices& services);

// The layout of a screen orientation (PosterLed or BarLed); null for any other.
const CardLayout* CardLayoutFor(std::int32_t ledType);

// The same for the screen's orientation (PosterLed or BarLed); any other value gives
// false at once, without the dialog or a file. CKORVAView::CompileCardData is this
// with DefaultCompileServices().
bool CompileCardData(ProjectModel& view, const QString& path, const CompileServices& services);

} // namespace korva
