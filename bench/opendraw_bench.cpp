// Opening a small file whose areas are large, in the whole program: the longest time
// the event loop waits between two ticks of a 10 ms timer while the file is opened
// (with its progress window) and while every program is then chosen in the tree,
// whether the progress window showed, and how long a Cancel clicked in it takes to end
// the open. The open is the File menu's, in a window up and idle, until the window
// answers again, as the window does it. Files of a few kilobytes on a screen of
// 4096 x 4096, made whole (the budget holds part of each at open): 8 static texts of
// 5792 x 5792, 8 date areas of that size, 8 programs of 8 dials of that size, one
// picture-text area whose 3 pictures store pages of 5792 x 5792 over 1 x 1 images,
// and 2 multi-line texts and 2 captions of 4096 x 4096 with 2,000 characters each.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/korvaview.h"
#include "content/picture/photocrol.h"
#include "content/picture/photopiccrol.h"
#include "content/text/textlook.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

#include "benchapp.h"

namespace {

using namespace korva;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 5792;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void EnsureApp()
{
    static char name[] = "opendraw_bench";
    EnsureBenchApp(name);
}

// Areas are made at their add size and then given the large one, as an earlier build
// let them be made: nothing is drawn or costed on the way.
void AddLarge(CKORVAView& view, int kind, int n)
{
    for (int i = 0; i < n; ++i)
        if (CControlWindow* area = view.AddAreaOfKind(kind)) {
            area->Width = kSide;
            area->Height = kSide;
            area->UpdatePosition();
        }
}

void AddPictures(CKORVAView& view)
{
    auto* area = dynamic_cast<CPhotoCrol*>(view.AddAreaOfKind(KindPhoto));
    if (!area)
        return;
    area->Width = kSide;
    area->Height = kSide;
    area->UpdatePosition();
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<CPhotopicCrol>();
        item->ItemName = QStringLiteral("P%1").arg(i);
        item->Width = kSide;
        item->Height = kSide;
        PINGDATA page = item->PageRecord();
        page.Width = page.Height = kSide;
        page.PageBitmap = std::make_shared<Bitmap>(1, 1, 0xFF);
        item->SetPage(page);
        area->PlayOrder.append(item->ItemName);
        area->PictureItems.push_back(std::move(item));
    }
    area->CurrentItemName = QStringLiteral("P0");
}

// File `which` written into the folder; empty on failure. The budget is raised while
// it is made: every area the file names is in it, and the open leaves out what passes.
QString MakeFile(int which, const QString& folder)
{
    struct BudgetRaised {
        std::int64_t was = std::exchange(ProjectModel::ProjectBudgetBytes, std::int64_t(8) << 30);
        ~BudgetRaised() { ProjectModel::ProjectBudgetBytes = was; }
    } raised;
    ScriptedDialogs dialogs;
    CKORVAView source(&dialogs, nullptr);
    source.SetProgramFolder(folder);
    source.LedParameters.LedWidth = 4096;
    source.LedParameters.LedHeight = 4096;
    source.OnAddProgram();
    switch (which) {
    case 0: AddLarge(source, KindStaticText, 8); break;
    case 1: AddLarge(source, KindDate, 8); break;
    case 2:
        for (int p = 0; p < 8; ++p) {
            if (p > 0)
                source.OnAddProgram();
            AddLarge(source, KindDial, 8);
        }
        break;
    case 3: AddPictures(source); break;
    default:
        // As the moving and caption kinds hold pages of their size.
        for (int kind : {KindMoving, KindCaption})
            for (int i = 0; i < 2; ++i)
                if (CControlWindow* area = source.AddAreaOfKind(kind)) {
                    area->Width = 4096;
                    area->Height = 4096;
                    area->UpdatePosition();
                    dynamic_cast<TextLook&>(*area).Text = QString(2000, QLatin1Char('W'));
                }
        break;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("large%1.ZQ").arg(which));
    return source.SaveProjectTo(path) ? path : QString();
}

const char* FileName(int which)
{
    switch (which) {
    case 0: return "8 static texts";
    case 1: return "8 date areas";
    case 2: return "64 dials";
    case 3: return "3 stored pages";
    default: return "multi-line texts and captions";
    }
}

// The open's progress window while it shows (a window of its own, not modal).
QProgressDialog* ShownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QProgressDialog*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

struct Program {
    std::unique_ptr<CKORVAApp> app;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // A user opens a file in a window that is up and idle.
    bool Start() { return StartWholeProgram(app, dir.path(), &dialogs); }
    // The File menu's Open, answered with `path`, until the window answers again (the
    // canvas shown as the open left it).
    bool Open(const QString& path)
    {
        dialogs.fileAnswers.push_back(path);
        const QString before = app->View()->ProjectPath;
        app->View()->OnFileOpen();
        const bool opened = app->View()->ProjectPath == path && app->View()->ProjectPath != before;
        UntilAnswering();
        return opened;
    }
};

void BM_OpenLargeAreas(benchmark::State& state)
{
    EnsureApp();
    const int which = int(state.range(0));
    for (auto _ : state) {
        Program program;
        if (!program.Start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const QString path = MakeFile(which, program.dir.path());
        if (path.isEmpty()) {
            state.SkipWithError("cannot write the file");
            return;
        }
        CKORVAView* view = program.app->View();

        bool shown = false;
        bool opened = false;
        const auto t0 = Clock::now();
        state.counters["open_gap_ms"] = LongestGapMs([&] { opened = program.Open(path); },
                                                     [&] { shown = shown || ShownProgress(); });
        state.counters["open_ms"] = Ms(Clock::now() - t0);
        state.counters["window_shown"] = shown;
        state.counters["opened"] = opened;

        // One more repaint of the program shown: what each draw of it costs now.
        const auto tr = Clock::now();
        view->RepaintCanvasNow();
        state.counters["repaint_ms"] = Ms(Clock::now() - tr);

        // Every program chosen in the tree, the last first (the open drew the first).
        CProgram* tree = program.app->Frame()->ProgramTree;
        double chooseGap = 0;
        const auto t1 = Clock::now();
        for (int p = view->ProgramArray.Size() - 1; p >= 0; --p) {
            QTreeWidgetItem* node = tree->NodeOfKey(view->ProgramArray.At(p)->Key);
            chooseGap = std::max(chooseGap, LongestGapMs([&] { tree->Tree()->setCurrentItem(node); }));
        }
        state.counters["choose_gap_ms"] = chooseGap;
        state.counters["choose_ms"] = Ms(Clock::now() - t1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetLabel(FileName(which));
}
BENCHMARK(BM_OpenLargeAreas)->DenseRange(0, 4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Cancel clicked as soon as the progress window shows: how long the open then takes to
// end, and whether the project opened before is still there.
void BM_CancelLargeOpen(benchmark::State& state)
{
    EnsureApp();
    const int which = int(state.range(0));
    for (auto _ : state) {
        Program program;
        if (!program.Start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const QString path = MakeFile(which, program.dir.path());
        CKORVAView* view = program.app->View();
        const QString before = view->ProgramArray.At(0)->Key;
        const int areasBefore = int(view->AreasOf(before).size());

        Clock::time_point clicked{};
        bool opened = true;
        const auto t0 = Clock::now();
        const double gap = LongestGapMs([&] { opened = view->OpenProjectFrom(path); },
                                        [&] {
                                            QProgressDialog* window = ShownProgress();
                                            if (!window || clicked != Clock::time_point{})
                                                return;
                                            if (auto* cancel = window->findChild<QPushButton*>()) {
                                                clicked = Clock::now();
                                                cancel->click();
                                            }
                                        });
        const auto ended = Clock::now();
        state.counters["open_gap_ms"] = gap;
        state.counters["cancelled"] = !opened && clicked != Clock::time_point{};
        state.counters["cancel_to_end_ms"] = clicked != Clock::time_point{} ? Ms(ended - clicked) : -1;
        state.counters["kept_old"] = view->ProgramArray.Size() == 1 && view->ProgramArray.At(0)->Key == before &&
                                     int(view->AreasOf(before).size()) == areasBefore;
        state.SetIterationTime(std::chrono::duration<double>(ended - t0).count());
    }
    state.SetLabel(FileName(which));
}
BENCHMARK(BM_CancelLargeOpen)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
