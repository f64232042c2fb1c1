// Pane edits of large projects in the whole program (main frame, offscreen): how long
// the window goes without answering while a key typed into a pane field is handled,
// and while each project is opened.
//
// Keys go to the pane's own edits one at a time, as a user types them; a field that
// sends its change when it loses the focus or at Return (x and width; y and height of
// panes that do not send at each key) gets its Return too. Each step is measured from
// the key until a 0-ms timer runs again, and by the longest gap between the ticks of
// a 10 ms timer meanwhile (LongestGapMs); a counter "<case>_ms" is the case's time,
// from its first key until the window answers after its last, "<case>_gap_ms" the
// longest gap of a case of several keys.
//
// The projects are made once for the program's run in the editor's own way (pane
// codes on a view, the budget raised while making where they pass it), saved, then
// opened in the program at the real budget:
//   0  one 5792 x 5792 picture-text area with 4 picture items whose stored pages are
//      drawn at open (made as the open-and-draw benchmark makes its 3);
//   1  one 4096 x 4096 area with a 20,000-word text item and a picture;
//   2  two 4096 x 4096 areas with a 20,000-word caption each, both left out at open;
//      last, one made 4 high, which brings it back;
//   3  an area of 512 x 256 with 150 picture items (their making timed);
//   4  an area of 512 x 256 with 1 picture item;
//   5  an animation area of 1024 x 768 with a GIF of about 4.57 MB;
//   6  8 date areas of 5792 x 5792 (as the open-and-draw benchmark makes them);
// and the largest project of each kind, where a key goes into every field of its pane
// (each field's own key is End, BackSpace and Return; project 6's fields too):
//   7  one 4096 x 4096 picture-text area with a table item of 600 x 600 cells;
//   8  one 4096 x 4096 caption area of 20,000 characters;
//   9  four 5792 x 5792 multi-line text areas of 20,000 characters;
//  10  one 4096 x 4096 static text area;
//  11  one 4096 x 4096 date area;  12 the same of a dial;  13 of a countdown;
//  14  of a temperature;
//  15  an animation area of 1024 x 768 with a GIF of 900 frames (about 4.6 MB);
//  16  four 5792 x 5792 multi-line text areas, each text one unbroken run of one
//      letter: the first 1,052,672 long, which the open cuts at 1 MiB, the others
//      200,000; one of them left out at the open;
//  17  a 5792 x 5792 multi-line text area and a small one: a run of Thai of 1 MiB with
//      no break is pasted into the large one's text box ("thai_paste"), a key typed at
//      its start and at its end ("thai_key_start", "thai_key_end"), and the area chosen
//      again from the small one, its pane taking the text ("thai_load").
// For the date projects (6 and 11) a key goes into the name just after the clock turned
// to a new second ("key_new_second"), then the time is switched on ("time_on"), a key
// again at a new second ("key_new_second_time") and the canvas drawn again at the next
// ("redraw_new_second_time").
// For the text kinds a key goes into the text box at the end of the text
// ("key_text"); for project 16 one at its start too ("key_text_start"), and a width
// typed with Return whose progress window is cancelled as soon as it shows
// ("width_cancel", with "width_cancel_to_end_ms" from the click until the window
// answers, and whether the area and the text box were left as they were).
// Beside each case's time its stalls: "<case>_gap_ms" the longest stretch in which the
// window did not answer, "<case>_stalls" how many stretches passed 150 ms. The area's
// selection in the tree is "select"; for projects 7 to 15, the program's node is then
// chosen ("program_node") and its pane's border switched on with a picture of 1024 x 256
// ("program_border_on") and given another effect ("program_border_effect"), then the
// area chosen again ("select_again"). The program starts with its screen at 4096 x 4096,
// as the settings keep it after a project of that size.
// KORVA_PANEEDIT_FILE=<project> measures that file as project 16 instead of the one
// made (its first multi-line area chosen).
// KORVA_PANEEDIT_KEEP=<folder> copies each project made there, as p<N>.ZQ.
// KORVA_PANEEDIT_PROJECTS="0,2" makes and measures only those; with KORVA_STALLS set
// (a build with the stall watch), each stall is also reported with what it was doing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/clock/ui/clockpane.h"
#include "content/picture/flashcrol.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/picture/photopiccrol.h"
#include "content/table/phototablecrol.h"
#include "content/text/ui/panecommon.h"
#include "content/text/textlook.h"
#include "content/picture/ui/photoeditordialog.h"
#include "content/picture/ui/photopro.h"
#include "platform/bitmapfile.h"
#include "platform/messages.h"
#if __has_include("platform/stallwatch.h")
#include "platform/stallwatch.h"
#define KORVA_BENCH_STALL_WATCH 1
#endif
#include "poster/gif/gifpicture.h"
#include "shell/ui/kindpanes.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

#include "benchapp.h"
#include "benchsupport.h"

namespace {

using namespace korva;
using Clock = std::chrono::steady_clock;

constexpr int kWords = 20000;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Frames of 640 x 480 in 256 colours of noise, which the codec cannot pack: about
// 4.57 MB in all; or that many frames of the size given.
QByteArray NoiseGif(int frameCount = 0, QSize size = QSize(640, 480))
{
    QVector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, (i * 37) & 0xFF, (i * 91) & 0xFF));
    std::uint32_t seed = 12345;
    const auto frame = [&] {
        QImage image(size, QImage::Format_Indexed8);
        image.setColorTable(palette);
        for (int y = 0; y < image.height(); ++y) {
            std::uint8_t* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = std::uint8_t(seed >> 24);
            }
        }
        return image;
    };
    qsizetype one = 0;
    if (frameCount <= 0) {
        TGifPicture probe;
        probe.Add(frame());
        one = probe.SaveToData().size();
    }
    const int frames =
        frameCount > 0 ? frameCount : std::max<int>(1, int((4570000 + one - 1) / std::max<qsizetype>(one, 1)));
    TGifPicture gif;
    for (int k = 0; k < frames; ++k)
        gif.Add(frame());
    return gif.SaveToData();
}

// A view that makes a project, with the panes' codes.
struct Maker {
    ScriptedDialogs dialogs;
    CKORVAView view{&dialogs, nullptr};

    explicit Maker(const QString& folder, int side)
    {
        UiTexts().SetBuiltinTexts();
        view.SetProgramFolder(folder);
        view.SetDocumentsFolder(folder);
        view.LedParameters.LedWidth = side;
        view.LedParameters.LedHeight = side;
        view.WindowSize = QSize(800, 600);
        view.QuitApplication = [] {};
        view.OnAddProgram();
    }

    // A change as the kind's pane sends it: its working copy made from the area by
    // the kind's own copy, changed by `set`.
    template <typename Set>
    void Send(CControlWindow& area, int code, Set set)
    {
        const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
        std::unique_ptr<CControlWindow> copy = kind->clone(area);
        set(*copy);
        view.OnAreaPaneChange(kind->paneMessage, code, *copy);
    }

    CControlWindow& AddArea(int kind, int width, int height)
    {
        CControlWindow* area = view.AddAreaOfKind(kind);
        const int name = AreaKindOf(kind)->paneNameCode;
        Send(*area, name + 3, [&](CControlWindow& c) { c.Width = width; });
        area = view.AreaSlot(kind).At(view.AreaSlot(kind).Size() - 1);
        Send(*area, name + 4, [&](CControlWindow& c) { c.Height = height; });
        return *view.AreaSlot(kind).At(view.AreaSlot(kind).Size() - 1);
    }

    // The rich-text editor's sequence for a new item.
    void AddRichText(CControlWindow& area, bool caption, const QString& name, int words)
    {
        const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
        WriteFileBytes(path, bench::WordsRtf(0));
        const auto named = [&](CControlWindow& c) {
            auto& photo = static_cast<CPhotoCrol&>(c);
            photo.CurrentItemName = name;
            photo.FilePath = path;
        };
        Send(area, caption ? 2795 : 2735, named);
        WriteFileBytes(path, bench::WordsRtf(words));
        Send(area, caption ? 2797 : 2737, named);
        Send(area, caption ? 2799 : 2739, named);
    }

    void AddPicture(CControlWindow& area, const QString& name, const QString& file)
    {
        Send(area, 2755, [&](CControlWindow& c) {
            auto& photo = static_cast<CPhotoCrol&>(c);
            photo.CurrentItemName = name;
            photo.FilePath = file;
        });
    }
};

constexpr int kProjects = 18;
constexpr int kTextChars = 20000;

// n characters of mixed Chinese and Latin text, with a line end every 60.
QString MixedText(int n)
{
    const QString pool = QStringLiteral("欢迎光临本店，今日特价：Welcome! Prices 2024-01-01 12:30 ");
    QString text;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % 60 == 0)
            text += QStringLiteral("\r\n");
        text += pool.at(i % pool.size());
    }
    return text;
}

// A table of n x n cells of 6 x 6 pixels, each with a digit.
CTableDoc CellTable(int n)
{
    CTableDoc t;
    t.RowHeights.assign(std::size_t(n + 1), 6);
    t.ColumnWidths.assign(std::size_t(n + 1), 6);
    t.RowCount = n + 1;
    t.ColumnCount = n + 1;
    t.TableWidth = 6 * n;
    t.TableHeight = 6 * n;
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            CTableCell cell;
            cell.RowHeight = 6;
            cell.ColumnWidth = 6;
            cell.Text = QString::number((r + c) % 10);
            cell.Face = QStringLiteral("宋体");
            cell.Size = 6;
            t.Cells.push_back(cell);
        }
    return t;
}

const char* ProjectName(int which)
{
    switch (which) {
    case 0: return "5792 picture-text drawn at open";
    case 1: return "4096 text and picture";
    case 2: return "two 4096 captions left out";
    case 3: return "150 picture items";
    case 4: return "1 picture item";
    case 5: return "animation 4.57 MB";
    case 6: return "8 date areas";
    case 7: return "4096 picture text with a 600 x 600 table";
    case 8: return "4096 caption";
    case 9: return "four 5792 multi-line texts";
    case 10: return "4096 static text";
    case 11: return "4096 date";
    case 12: return "4096 dial";
    case 13: return "4096 countdown";
    case 14: return "4096 temperature";
    case 15: return "animation of 900 frames";
    case 16: return "four 5792 multi-line texts, a 1 MiB run";
    default: return "a 1 MiB Thai run pasted";
    }
}

bool Wanted(int which)
{
    const QString list = qEnvironmentVariable("KORVA_PANEEDIT_PROJECTS");
    return list.isEmpty() || list.split(QLatin1Char(',')).contains(QString::number(which));
}

struct Projects {
    QTemporaryDir dir;
    QString path[kProjects];
    QString picture;
    double build150Ms = -1;
    double gifMB = 0;
    double gif900MB = 0;

    Projects()
    {
        static char name[] = "paneedit_bench";
        EnsureBenchApp(name);
        picture = dir.filePath(QStringLiteral("p.bmp"));
        WriteBitmapFile(picture, Bitmap(16, 8, 0x0000FF));
        const std::int64_t budget = ProjectModel::ProjectBudgetBytes;
        for (int which = 0; which < kProjects; ++which) {
            if (!Wanted(which))
                continue;
            ProjectModel::ProjectBudgetBytes = std::int64_t(8) << 30;
            const QString file = dir.filePath(QStringLiteral("p%1.ZQ").arg(which));
            if (Make(which, file)) {
                path[which] = file;
                // Kept for a run in the real window.
                if (const QString keep = qEnvironmentVariable("KORVA_PANEEDIT_KEEP"); !keep.isEmpty())
                    QFile::copy(file, QDir(keep).filePath(QFileInfo(file).fileName()));
            }
            ProjectModel::ProjectBudgetBytes = budget;
        }
    }

    bool Make(int which, const QString& file)
    {
        // A project file of the user's may stand for project 16, as it is.
        if (const QString given = qEnvironmentVariable("KORVA_PANEEDIT_FILE"); which == 16 && !given.isEmpty())
            return QFile::copy(given, file);
        Maker maker(dir.path(), which == 9 || which == 16 ? 5792 : 4096);
        CKORVAView& view = maker.view;
        switch (which) {
        case 0: {
            // As the open-and-draw benchmark makes it (as an earlier build let it be
            // made): 4 pictures whose stored pages of the area's size are drawn at open,
            // 512 MiB counted, just within the budget.
            auto* area = static_cast<CPhotoCrol*>(view.AddAreaOfKind(KindPhoto));
            area->Width = 5792;
            area->Height = 5792;
            area->UpdatePosition();
            for (int i = 1; i <= 4; ++i) {
                auto item = std::make_unique<CPhotopicCrol>();
                item->ItemName = QStringLiteral("图像%1").arg(i);
                item->Width = area->Width;
                item->Height = area->Height;
                PINGDATA page = item->PageRecord();
                page.Width = page.Height = area->Width;
                page.PageBitmap = std::make_shared<Bitmap>(1, 1, 0xFF);
                item->SetPage(page);
                area->PlayOrder.append(item->ItemName);
                area->PictureItems.push_back(std::move(item));
            }
            area->CurrentItemName = QStringLiteral("图像1");
            break;
        }
        case 1: {
            CControlWindow& area = maker.AddArea(KindPhoto, 4096, 4096);
            const QString key = area.Key;
            maker.AddRichText(area, false, QStringLiteral("文本1"), kWords);
            maker.AddPicture(*view.FindArea(key), QStringLiteral("图像1"), picture);
            break;
        }
        case 2:
            for (int a = 0; a < 2; ++a)
                maker.AddRichText(maker.AddArea(KindPhoto, 4096, 4096), true, QStringLiteral("字幕%1").arg(a + 1),
                                  kWords);
            break;
        case 3:
        case 4: {
            const QString key = maker.AddArea(KindPhoto, 512, 256).Key;
            const int items = which == 3 ? 150 : 1;
            const auto t0 = Clock::now();
            for (int i = 1; i <= items; ++i)
                maker.AddPicture(*view.FindArea(key), QStringLiteral("图像%1").arg(i), picture);
            if (which == 3)
                build150Ms = MsSince(t0);
            break;
        }
        case 5: {
            const QByteArray gif = NoiseGif();
            gifMB = double(gif.size()) / 1e6;
            const QString gifPath = dir.filePath(QStringLiteral("noise.gif"));
            WriteFileBytes(gifPath, gif);
            CControlWindow& area = maker.AddArea(KindFlash, 1024, 768);
            maker.Send(area, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gifPath; });
            break;
        }
        case 7: {
            // Made as project 0's pictures are: the item in place, drawn at the save.
            auto* area = static_cast<CPhotoCrol*>(view.AddAreaOfKind(KindPhoto));
            area->Width = 4096;
            area->Height = 4096;
            area->UpdatePosition();
            auto item = std::make_unique<CPhototableCrol>();
            item->ItemName = QStringLiteral("表格1");
            item->Width = area->Width;
            item->Height = area->Height;
            item->Table = CellTable(600);
            item->SetProgram(view.CurrentProgram());
            item->RebuildPages();
            area->PlayOrder.append(item->ItemName);
            area->TableItems.push_back(std::move(item));
            area->CurrentItemName = QStringLiteral("表格1");
            break;
        }
        case 8:
        case 9:
        case 10: {
            const int kind = which == 8 ? KindCaption : which == 9 ? KindMoving : KindStaticText;
            const int side = which == 9 ? 5792 : 4096;
            const int textCode = which == 8 ? 2225 : which == 9 ? 3225 : 2835;
            for (int a = 0; a < (which == 9 ? 4 : 1); ++a) {
                CControlWindow& area = maker.AddArea(kind, side, side);
                maker.Send(area, textCode, [&](CControlWindow& c) {
                    if (auto* look = dynamic_cast<TextLook*>(&c))
                        look->Text = MixedText(which == 10 ? 2000 : kTextChars);
                });
            }
            break;
        }
        case 11:
        case 12:
        case 13:
        case 14:
            maker.AddArea(which == 11 ? KindDate : which == 12 ? KindDial : which == 13 ? KindCipherTime : KindTemperature,
                          4096, 4096);
            break;
        case 17:
            maker.AddArea(KindMoving, 5792, 5792);
            maker.AddArea(KindMoving, 64, 32);
            break;
        case 16:
            // Put in place, as an earlier build let them be made: nothing is drawn on
            // the way, the open draws what fits.
            for (int a = 0; a < 4; ++a)
                if (CControlWindow* area = view.AddAreaOfKind(KindMoving)) {
                    area->Width = 5792;
                    area->Height = 5792;
                    area->UpdatePosition();
                    if (auto* look = dynamic_cast<TextLook*>(area))
                        look->Text = QString(a == 0 ? 1052672 : 200000, QLatin1Char('W'));
                }
            break;
        case 15: {
            const QByteArray gif = NoiseGif(900, QSize(80, 64));
            gif900MB = double(gif.size()) / 1e6;
            const QString gifPath = dir.filePath(QStringLiteral("noise900.gif"));
            WriteFileBytes(gifPath, gif);
            CControlWindow& area = maker.AddArea(KindFlash, 1024, 768);
            maker.Send(area, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gifPath; });
            break;
        }
        default:
            // Given the large size as an earlier build let them be made: nothing is
            // drawn or costed on the way.
            for (int i = 0; i < 8; ++i)
                if (CControlWindow* area = view.AddAreaOfKind(KindDate)) {
                    area->Width = 5792;
                    area->Height = 5792;
                    area->UpdatePosition();
                }
            break;
        }
        return view.SaveProjectTo(file);
    }
};

Projects& MadeProjects()
{
    static Projects projects;
    return projects;
}

// A key pressed and let go in a widget, as the keyboard gives it.
void Key(QWidget* widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void TypeText(QWidget* widget, QChar c)
{
    Key(widget, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toLower().unicode() - 'a'), QString(c));
}

struct Timed {
    double ms = 0;
    double gapMs = 0;
    int stalls = 0; // stretches over kStallMs without an answer
};

constexpr double kStallMs = 150;

// The longest gap between the ticks of a 10 ms timer while `work` runs, and how many
// gaps passed kStallMs: the stretches in which the window did not answer.
Timed WatchGaps(const std::function<void()>& work, const std::function<void()>& tick = {})
{
    Timed timed;
    QTimer timer;
    timer.setInterval(10);
    Clock::time_point last = Clock::now();
    const auto gap = [&] {
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        timed.gapMs = std::max(timed.gapMs, ms);
        timed.stalls += ms > kStallMs;
        last = now;
    };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        gap();
        if (tick)
            tick();
    });
    timer.start();
    work();
    gap();
    return timed;
}

// Each step handled, then the window answering, before the next.
Timed Measure(const std::vector<std::function<void()>>& steps)
{
    const auto t0 = Clock::now();
    Timed timed = WatchGaps([&] {
        for (const auto& step : steps) {
            step();
            UntilAnswering();
        }
    });
    timed.ms = MsSince(t0);
    return timed;
}

// The open's progress window while it shows (a window of its own, not modal).
QProgressDialog* ShownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QProgressDialog*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// An edit's progress window, modal or not.
QProgressDialog* ShownEditProgress()
{
    if (QProgressDialog* modal = ShownProgress())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (auto* progress : w->findChildren<QProgressDialog*>())
            if (progress->isVisible())
                return progress;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// The whole program with the project opened in it and its first area selected in the
// tree, its pane shown.
struct Session {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CKORVAView* view = nullptr;
    CControlWindow* area = nullptr;
    CClockPane* pane = nullptr; // the panes of the clock kinds, pictures and animations
    QWidget* paneWidget = nullptr; // any kind's pane, the text kinds' too

    bool Start()
    {
        // Two one-colour border pictures of the largest size, the pane's switch takes
        // the second.
        const QString frames = dir.filePath(QStringLiteral("config/frame/one_color"));
        QDir().mkpath(frames);
        for (const char* name : {"1.bmp", "2.bmp"})
            WriteBitmapFile(QDir(frames).filePath(QString::fromLatin1(name)), Bitmap(1024, 256, 0x0000FF));
        // The screen the program was left at after the largest one the canvas draws, as
        // the settings keep it: a project made for a screen larger than that (project 9)
        // opens at it, and the canvas draws its areas over 4096 x 4096 as the real window
        // does, not over a surface of the window's size alone.
        WriteFileBytes(QDir(dir.path()).filePath(QStringLiteral("config/LEDCONFIG.ini")),
                       QByteArrayLiteral("LedWidth\r\n4096\r\nLedHeight\r\n4096\r\n"));
        if (!StartWholeProgram(app, dir.path(), &dialogs))
            return false;
        view = app->View();
        return true;
    }

    // The File menu's open, answered with `path`, until the window answers again (what
    // the open left for it, its canvas laid out anew, done).
    void Open(const QString& path, benchmark::State& state)
    {
        dialogs.fileAnswers.push_back(path);
        Clock::time_point shown{};
        const auto t0 = Clock::now();
        const auto progress = [&] {
            if (shown == Clock::time_point{} && ShownProgress())
                shown = Clock::now();
        };
        const Timed open = WatchGaps(
            [&] {
                view->OnFileOpen();
                UntilAnswering();
            },
            progress);
        state.counters["open_gap_ms"] = open.gapMs;
        state.counters["open_stalls"] = open.stalls;
        state.counters["open_ms"] = MsSince(t0);
        state.counters["open_progress_shown_ms"] =
            shown == Clock::time_point{} ? -1 : std::chrono::duration<double, std::milli>(shown - t0).count();
    }

    // The area's node clicked in the tree.
    bool Choose(int kind, int index, benchmark::State& state)
    {
        if (view->AreaSlot(kind).Size() <= index)
            return false;
        const QString key = view->AreaSlot(kind).At(index)->Key;
        CProgram* tree = app->Frame()->ProgramTree;
        QTreeWidgetItem* node = tree->NodeOfKey(key);
        if (!node)
            return false;
        // From the program's node, so the click is a new selection whatever the open
        // left selected.
        if (QTreeWidgetItem* program = tree->NodeOfKey(view->AreaSlot(kind).At(index)->ProgramKey)) {
            tree->Tree()->setCurrentItem(program);
            UntilAnswering();
        }
        const Timed selected = Measure({[&] { tree->Tree()->setCurrentItem(node); }});
        state.counters["select_ms"] = selected.ms;
        state.counters["select_gap_ms"] = selected.gapMs;
        state.counters["select_stalls"] = selected.stalls;
        return Refind(kind, key);
    }

    bool Refind(int kind, const QString& key)
    {
        area = view->FindArea(key);
        pane = nullptr;
        paneWidget = nullptr;
        for (const KindPane& kp : KindPanes())
            if (kp.kind == kind) {
                paneWidget = app->Frame()->*kp.member;
                pane = dynamic_cast<CClockPane*>(paneWidget);
            }
        if (pane)
            pane->SetDialogs(&dialogs);
        else if (auto* text = dynamic_cast<CTextPane*>(paneWidget))
            text->SetDialogs(&dialogs);
        return area && paneWidget;
    }

    QLineEdit* Edit(int id) const { return paneWidget->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id)); }
    // A text kind's text box, its text read as "plainText".
    QWidget* TextBox() const
    {
        auto* text = dynamic_cast<CTextPane*>(paneWidget);
        return text ? text->Control(text->Layout().textEditId) : nullptr;
    }

    // The pane's property column: name, x, y, width, height.
    struct Column {
        int ids[5] = {};
        bool yOnChange = false;
        bool heightOnChange = false;
    };
    Column PropertyColumn() const
    {
        if (pane) {
            const ClockPaneLayout& layout = pane->Layout();
            return {{layout.nameId, layout.xId, layout.yId, layout.widthId, layout.heightId},
                    layout.yOnChange,
                    layout.heightOnChange};
        }
        // The text kinds' panes.
        return {{1034, 1035, 1036, 1037, 1048}, false, false};
    }

    // What the pane shows, sent as it is.
    void Echo(int code)
    {
        sendMessage(pane->Copy().ViewWindow, pane->Layout().message, WPARAM(code), toLParam(&pane->Copy()));
    }
};

// A field's change: the keys, then Return where the field sends only then.
std::vector<std::function<void()>> Typing(QLineEdit* edit, const QString& text, bool sendsEachKey, bool replace)
{
    std::vector<std::function<void()>> steps;
    steps.push_back([edit, replace] {
        edit->setFocus();
        Key(edit, replace ? Qt::Key_A : Qt::Key_End, QString(), replace ? Qt::ControlModifier : Qt::NoModifier);
    });
    for (const QChar c : text) {
        if (c == QChar(u'\b'))
            steps.push_back([edit] { Key(edit, Qt::Key_Backspace); });
        else
            steps.push_back([edit, c] { TypeText(edit, c); });
    }
    if (!sendsEachKey)
        steps.push_back([edit] { Key(edit, Qt::Key_Return, QStringLiteral("\r")); });
    return steps;
}

// Waits, the window answering, until the wall clock has just turned to a new second:
// a clock area drawn then shows other texts than at its last drawing.
void UntilNewSecond()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    while (QDateTime::currentMSecsSinceEpoch() / 1000 == second)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// One key's wait: the first step (focus, cursor) is not counted.
Timed TypeKey(QLineEdit* edit, const QString& key, bool sendsEachKey)
{
    auto steps = Typing(edit, key, sendsEachKey, false);
    steps.front()();
    UntilAnswering();
    steps.erase(steps.begin());
    return Measure(steps);
}

Timed TypeValue(QLineEdit* edit, const QString& text, bool sendsEachKey)
{
    auto steps = Typing(edit, text, sendsEachKey, true);
    steps.front()();
    UntilAnswering();
    steps.erase(steps.begin());
    return Measure(steps);
}

int KindOfProject(int which)
{
    switch (which) {
    case 5:
    case 15: return KindFlash;
    case 6:
    case 11: return KindDate;
    case 8: return KindCaption;
    case 9:
    case 16:
    case 17: return KindMoving;
    case 10: return KindStaticText;
    case 12: return KindDial;
    case 13: return KindCipherTime;
    case 14: return KindTemperature;
    default: return KindPhoto;
    }
}

// The pane's own text fields (spin boxes' included) that a user can type into, by
// control id, but for the five of the property column.
std::vector<std::pair<int, QLineEdit*>> PaneFields(QWidget& pane, const int (&column)[5])
{
    std::vector<std::pair<int, QLineEdit*>> fields;
    for (QLineEdit* edit : pane.findChildren<QLineEdit*>()) {
        QWidget* control = edit;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            control = spin;
        const QString name = control->objectName();
        bool isId = false;
        const int id = name.startsWith(QLatin1Char('c')) ? name.mid(1).toInt(&isId) : 0;
        if (!isId || std::find(std::begin(column), std::end(column), id) != std::end(column))
            continue;
        if (!edit->isVisibleTo(&pane) || !edit->isEnabled() || edit->isReadOnly())
            continue;
        fields.emplace_back(id, edit);
    }
    std::sort(fields.begin(), fields.end());
    return fields;
}

void BM_PaneEdit(benchmark::State& state)
{
    const int which = int(state.range(0));
    Projects& projects = MadeProjects();
    if (projects.path[which].isEmpty()) {
        state.SkipWithError("the project was not made");
        return;
    }
    const int kind = KindOfProject(which);
#ifdef KORVA_BENCH_STALL_WATCH
    // KORVA_STALLS=- names what the window's thread was doing in each stall.
    const auto watch = StallWatch::FromEnvironment();
#endif
    for (auto _ : state) {
        Session s;
        if (!s.Start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        s.Open(projects.path[which], state);
        state.counters["counted_MiB"] = double(s.view->ProjectCost()) / (1 << 20);
        int leftOut = 0;
        for (const auto& a : s.view->AreaSlot(kind).Array)
            leftOut += a->CostLeftOut;
        state.counters["left_out"] = leftOut;
        if (!s.Choose(kind, 0, state)) {
            state.SkipWithError("no area or pane");
            return;
        }
        const QString key = s.area->Key;
        const int width = s.area->Width;
        const Session::Column column = s.PropertyColumn();
        const ClockPaneLayout layout = s.pane ? s.pane->Layout() : ClockPaneLayout{};
        const auto each = [&](const std::string& name, const Timed& t, bool gap = false) {
            state.counters[name + "_ms"] = t.ms;
            if (gap || which >= 6)
                state.counters[name + "_gap_ms"] = t.gapMs;
            if (t.stalls > 0 || which >= 6)
                state.counters[name + "_stalls"] = t.stalls;
            s.Refind(kind, key);
        };

        // One key into each field that sends at once or at Return.
        each("key_name", TypeKey(s.Edit(column.ids[0]), QStringLiteral("a"), true));
        each("key_x", TypeKey(s.Edit(column.ids[1]), QStringLiteral("8"), false));
        each("key_y", TypeKey(s.Edit(column.ids[2]), QStringLiteral("8"), column.yOnChange));
        if (KindOfProject(which) == KindDate) {
            // A key in the name just after the clock turned to a new second; then the
            // time switched on in the area, a key again at a new second, and the canvas
            // drawn again at the next, as the clock's second does without a key.
            UntilNewSecond();
            each("key_new_second", TypeKey(s.Edit(column.ids[0]), QStringLiteral("b"), true));
            if (auto* time = s.paneWidget->findChild<QAbstractButton*>(QStringLiteral("c1024"))) {
                each("time_on", Measure({[&] { time->click(); }}));
                UntilNewSecond();
                each("key_new_second_time", TypeKey(s.Edit(column.ids[0]), QStringLiteral("c"), true));
                UntilNewSecond();
                each("redraw_new_second_time", Measure({[&] { s.view->RepaintCanvasNow(); }}));
            }
        }
        if (which == 0 || which == 2) {
            // A new name typed and Return.
            each("rename", TypeValue(s.Edit(layout.nameId), QStringLiteral("renamed"), true), true);
            // What the pane shows sent back, as a selection makes it send: its five
            // fields and the border colour; its page selection.
            each("echoes6", Measure({[&] { s.Echo(layout.message + 1); }, [&] { s.Echo(layout.message + 2); },
                                     [&] { s.Echo(layout.message + 3); }, [&] { s.Echo(layout.message + 4); },
                                     [&] { s.Echo(layout.message + 5); }, [&] { s.Echo(layout.borderCodes[3]); }}),
                 true);
            each("page_echo", Measure({[&] { s.Echo(2815); }}));
        }
        if (which == 0) {
            // The rich-text editor's background colour, as it is.
            const auto back = static_cast<const CPhotoCrol&>(*s.area).BackColor;
            each("back_colour", Measure({[&] { sendMessage(s.pane, UM_TEXTBKCOLOR, 0, LPARAM(back)); }}));
        }
        if (which == 1) {
            // A caption of 20,000 words added, which the budget refuses.
            auto* photo = dynamic_cast<CPhotopro*>(s.pane);
            photo->SetEditorRunner([](QDialog& dialog) {
                auto& editor = dynamic_cast<PhotoEditorDialog&>(dialog);
                WriteFileBytes(editor.FilePath, bench::WordsRtf(0));
                sendMessage(editor.Owner, UM_CAPTIONINIT, 0, 0);
                WriteFileBytes(editor.FilePath, bench::WordsRtf(kWords));
                sendMessage(editor.Owner, UM_CAPTIONCHANGED, 0, 0);
            });
            const std::size_t said = s.dialogs.shown.size();
            each("caption_refused", Measure({[&] { photo->ControlAs<QAbstractButton>(1067)->click(); }}));
            state.counters["caption_refused_told"] = double(s.dialogs.shown.size() - said);
            each("width_change", TypeValue(s.Edit(layout.widthId), QString::number(width - 96), false));
        }
        if (which == 3 || which == 4) {
            // A picture added with the pane's button.
            auto* photo = dynamic_cast<CPhotopro*>(s.pane);
            s.dialogs.fileAnswers.push_back(projects.picture);
            each("item_add", Measure({[&] { photo->ControlAs<QAbstractButton>(1168)->click(); }}));
        }
        if (QWidget* text = s.TextBox(); text && which >= 7) {
            // A key at the end of the text of a text kind, the box showing it there.
            text->setFocus();
            Key(text, Qt::Key_End, QString(), Qt::ControlModifier);
            UntilAnswering();
            each("key_text", Measure({[&] { TypeText(text, QLatin1Char('a')); }}));
            if (which == 16) {
                // And at its start, which lays its one paragraph out again whole.
                text = s.TextBox();
                text->setFocus();
                Key(text, Qt::Key_Home, QString(), Qt::ControlModifier);
                UntilAnswering();
                each("key_text_start", Measure({[&] { TypeText(text, QLatin1Char('a')); }}));
                state.counters["text_chars"] = double(text->property("plainText").toString().size());
            }
        }
        if (which == 16) {
            // A width typed and Return; the edit's progress window cancelled as soon
            // as it shows.
            const int widthBefore = s.area->Width;
            const QString textBefore = dynamic_cast<const TextLook&>(*s.area).Text;
            QLineEdit* widthEdit = s.Edit(column.ids[3]);
            auto steps = Typing(widthEdit, QString::number(widthBefore - 96), false, true);
            steps.front()();
            UntilAnswering();
            steps.erase(steps.begin());
            Clock::time_point clicked{};
            const auto t0 = Clock::now();
            Timed t = WatchGaps(
                [&] {
                    for (const auto& step : steps) {
                        step();
                        UntilAnswering();
                    }
                },
                [&] {
                    QProgressDialog* progress = ShownEditProgress();
                    if (!progress || clicked != Clock::time_point{})
                        return;
                    clicked = Clock::now();
                    if (auto* cancel = progress->findChild<QAbstractButton*>())
                        cancel->click();
                    else
                        progress->cancel();
                });
            const auto ended = Clock::now();
            t.ms = std::chrono::duration<double, std::milli>(ended - t0).count();
            each("width_cancel", t, true);
            state.counters["width_cancel_clicked"] = clicked != Clock::time_point{};
            state.counters["width_cancel_to_end_ms"] =
                clicked != Clock::time_point{} ? std::chrono::duration<double, std::milli>(ended - clicked).count() : -1;
            const QWidget* text = s.TextBox();
            state.counters["width_cancel_kept"] = s.area->Width == widthBefore &&
                                                  dynamic_cast<const TextLook&>(*s.area).Text == textBefore &&
                                                  text && text->property("plainText").toString() == textBefore;
        }
        if (which == 17) {
            // A megabyte of Thai with no break pasted into the text box, keys typed at
            // its start and end, and the pane taking it again when the area is chosen.
            QString thai;
            const QString phrase = QString::fromUtf8(
                "ภาษาไทยเป็นภาษาที่มีระดับเสียงของคำแน่นอนหรือวรรณยุกต์เช่นเดียวกับภาษาจีน");
            while (thai.size() < (1 << 20))
                thai += phrase;
            thai.truncate(1 << 20);
            QApplication::clipboard()->setText(thai);
            QWidget* text = s.TextBox();
            text->setFocus();
            Key(text, Qt::Key_A, QString(), Qt::ControlModifier);
            UntilAnswering();
            each("thai_paste", Measure({[&] { Key(s.TextBox(), Qt::Key_V, QString(), Qt::ControlModifier); }}), true);
            state.counters["thai_chars"] = double(s.TextBox()->property("plainText").toString().size());
            s.TextBox()->setFocus();
            Key(s.TextBox(), Qt::Key_Home, QString(), Qt::ControlModifier);
            UntilAnswering();
            each("thai_key_start", Measure({[&] { TypeText(s.TextBox(), QLatin1Char('a')); }}), true);
            s.TextBox()->setFocus();
            Key(s.TextBox(), Qt::Key_End, QString(), Qt::ControlModifier);
            UntilAnswering();
            each("thai_key_end", Measure({[&] { TypeText(s.TextBox(), QLatin1Char('a')); }}), true);
            CProgram* tree = s.app->Frame()->ProgramTree;
            QTreeWidgetItem* small = tree->NodeOfKey(s.view->AreaSlot(kind).At(1)->Key);
            QTreeWidgetItem* large = tree->NodeOfKey(key);
            if (small && large) {
                tree->Tree()->setCurrentItem(small);
                UntilAnswering();
                each("thai_load", Measure({[&] { tree->Tree()->setCurrentItem(large); }}), true);
            }
        }
        if (which >= 6) {
            // A key into every other field of the pane: the slowest field and the
            // stalls of all of them, beside each field's own longest gap.
            double slowest = 0;
            int slowestId = 0;
            int stalls = 0;
            const auto fields = PaneFields(*s.paneWidget, column.ids);
            state.counters["fields"] = double(fields.size());
            for (std::size_t f = 0; f < fields.size(); ++f) {
                // The pane may be laid out anew by a change: its field is found again.
                const int id = fields[f].first;
                auto* edit = s.Edit(id);
                if (!edit)
                    if (auto* spin = s.paneWidget->findChild<QAbstractSpinBox*>(QStringLiteral("c%1").arg(id)))
                        edit = spin->findChild<QLineEdit*>();
                if (!edit || !edit->isEnabled())
                    continue;
                const Timed t = TypeKey(edit, QStringLiteral("\b"), false);
                state.counters["field_" + std::to_string(id) + "_gap_ms"] = t.gapMs;
                stalls += t.stalls;
                if (t.gapMs > slowest) {
                    slowest = t.gapMs;
                    slowestId = id;
                }
                s.Refind(kind, key);
            }
            state.counters["fields_gap_ms"] = slowest;
            state.counters["fields_slowest_id"] = slowestId;
            state.counters["fields_stalls"] = stalls;
        }
        // The size last: each of these changes what the area draws.
        each("key_width", TypeKey(s.Edit(column.ids[3]), QStringLiteral("\b"), false));
        each("key_height", TypeKey(s.Edit(column.ids[4]), QStringLiteral("\b"), column.heightOnChange));
        if (which >= 7) {
            // The program's node chosen, its border switched on, then another effect.
            const QString programKey = s.area->ProgramKey;
            CProgram* tree = s.app->Frame()->ProgramTree;
            if (QTreeWidgetItem* node = tree->NodeOfKey(programKey)) {
                const Timed chosen = Measure({[&] { tree->Tree()->setCurrentItem(node); }});
                state.counters["program_node_ms"] = chosen.ms;
                state.counters["program_node_gap_ms"] = chosen.gapMs;
                state.counters["program_node_stalls"] = chosen.stalls;
                QWidget* programPane = s.app->Frame()->ProgramPane;
                auto* border = programPane->findChild<QAbstractButton*>(QStringLiteral("c1154"));
                if (border && !border->isChecked()) {
                    const Timed on = Measure({[&] { border->click(); }});
                    state.counters["program_border_on_ms"] = on.ms;
                    state.counters["program_border_on_gap_ms"] = on.gapMs;
                    state.counters["program_border_on_stalls"] = on.stalls;
                    state.counters["program_border_steps"] =
                        s.view->FindProgram(programKey) ? s.view->FindProgram(programKey)->FrameStepCount() : -1;
                }
                auto* effect = programPane->findChild<QComboBox*>(QStringLiteral("c1161"));
                if (effect && effect->isVisible() && effect->count() > 3 && effect->currentIndex() != 3) {
                    const Timed changed = Measure({[&] {
                        effect->setCurrentIndex(3);
                        emit effect->activated(3);
                    }});
                    state.counters["program_border_effect_ms"] = changed.ms;
                    state.counters["program_border_effect_gap_ms"] = changed.gapMs;
                    state.counters["program_border_effect_stalls"] = changed.stalls;
                }
                // The area chosen again, drawn on top of the program drawn anew.
                if (QTreeWidgetItem* again = tree->NodeOfKey(key)) {
                    const Timed chosenAgain = Measure({[&] { tree->Tree()->setCurrentItem(again); }});
                    state.counters["select_again_ms"] = chosenAgain.ms;
                    state.counters["select_again_gap_ms"] = chosenAgain.gapMs;
                    state.counters["select_again_stalls"] = chosenAgain.stalls;
                }
            }
        }
        if (which == 2) {
            // One of the two made 4 high: it fits again and comes back, made from its
            // text at the new size.
            each("height_4", TypeValue(s.Edit(layout.heightId), QStringLiteral("4"), layout.heightOnChange), true);
            int back = 0;
            for (const auto& a : s.view->AreaSlot(kind).Array)
                back += !a->CostLeftOut;
            state.counters["height_4_back"] = back;
        }
        if (which == 1) {
            each("height_4096", TypeValue(s.Edit(layout.heightId), QStringLiteral("4096"), layout.heightOnChange),
                 true);
            each("y_4096", TypeValue(s.Edit(layout.yId), QStringLiteral("4096"), layout.yOnChange), true);
        }
        s.view->Modified = false;
        state.SetIterationTime(1);
    }
    if (which == 3)
        state.counters["build_150_items_ms"] = projects.build150Ms;
    if (which == 5)
        state.counters["gif_MB"] = projects.gifMB;
    if (which == 15)
        state.counters["gif_MB"] = projects.gif900MB;
    state.SetLabel(ProjectName(which));
}
BENCHMARK(BM_PaneEdit)->DenseRange(0, kProjects - 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
