// The application's last guard: what a slot, a timer or a paint lets through is told
// to the user and the program goes on. Each case runs in a child process, since
// without the guard the exception ends it in std::terminate; the child has the only
// application object of its process.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/stallwatch.h"
#include "shell/ui/guardedapplication.h"
#include "support/processstatus.h"
#include "support/sanitized.h"
#include "support/waituntil.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

constexpr int kLoopEnded = 42; // the loop's own exit code, as the program would give it
constexpr int kGaveUp = 43;

// Starts a timer on `owner` whose timeout slot throws `what`.
void ThrowFromTimer(QObject* owner, const char* what)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [what] { throw std::runtime_error(what); });
    timer->start(0);
}

// Throws from its first paint.
class GuardPaintFault : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!thrown_) {
            thrown_ = true;
            throw std::runtime_error("paint broke");
        }
    }

private:
    bool thrown_ = false;
};

// Records every message; `during` runs inside the box, with the count shown so far.
class GuardDialogs : public ScriptedDialogs {
public:
    std::function<void(QObject* owner, size_t shownSoFar)> during;
    QObject* owner = nullptr;

    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        const int answer = ScriptedDialogs::MessageBox(text, caption, buttons, icon);
        if (during)
            during(owner, shown.size());
        return answer;
    }
};

// The built-in message of a fault with a reason.
QString Told(const char* reason)
{
    return QStringLiteral("发生意外错误：%1。刚才的操作未完成；程序继续运行，为稳妥起见，请将工作另存为新文件。")
        .arg(QString::fromUtf8(reason));
}

struct EscapeCase {
    const char* name;
    void (*arrange)(QWidget* owner);
    void (*during)(QObject* owner, size_t shownSoFar); // null: the box just closes
    bool english;
    bool ownBox; // no dialogs given
    std::vector<QString> told; // what the boxes say, in order
};

void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

const EscapeCase kEscapes[] = {
    {"TimerSlot", [](QWidget* owner) { ThrowFromTimer(owner, "timer broke"); }, nullptr, false, false,
     {Told("timer broke")}},
    // No dialogs given: a message box of its own, which the watch finds and closes.
    {"MessageBoxOfItsOwn", [](QWidget* owner) { ThrowFromTimer(owner, "timer broke"); }, nullptr, false, true,
     {Told("timer broke")}},
    // Through the event loop, as results from other threads arrive.
    {"QueuedSlot",
     [](QWidget* owner) {
         auto* source = new QObject(owner);
         QObject::connect(source, &QObject::objectNameChanged, owner, [] { throw std::runtime_error("slot broke"); },
                          Qt::QueuedConnection);
         source->setObjectName(QStringLiteral("renamed"));
     },
     nullptr, false, false, {Told("slot broke")}},
    // Enter in a line edit: the slot runs inside the widget's key handling.
    {"SlotOfTyping",
     [](QWidget* owner) {
         auto* edit = new QLineEdit(owner);
         QObject::connect(edit, &QLineEdit::returnPressed, [] { throw std::runtime_error("enter broke"); });
         QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
     },
     nullptr, true, false,
     {QStringLiteral("An unexpected error stopped the last action: enter broke. The program keeps running; "
                     "to be safe, save your work under a new name.")}},
    // Told once the half-done paint has unwound.
    {"Paint",
     [](QWidget* owner) {
         auto* widget = new GuardPaintFault;
         widget->setParent(owner, Qt::Window);
         widget->resize(64, 48);
         widget->show();
     },
     nullptr, false, false, {Told("paint broke")}},
    // Anything else thrown: told without a reason.
    {"NotAStandardException",
     [](QWidget* owner) {
         auto* timer = new QTimer(owner);
         timer->setSingleShot(true);
         QObject::connect(timer, &QTimer::timeout, [] { throw 7; });
         timer->start(0);
     },
     nullptr, false, false, {QStringLiteral("发生意外错误，刚才的操作未完成；程序继续运行，为稳妥起见，请将工作另存为新文件。")}},
    // Showing the message fails too: no second box for that, and the next fault is
    // told again.
    {"BoxThrowsToo", [](QWidget* owner) { ThrowFromTimer(owner, "first"); },
     [](QObject* owner, size_t shownSoFar) {
         if (shownSoFar == 1) {
             ThrowFromTimer(owner, "second");
             throw std::runtime_error("box broke");
         }
     },
     false, false, {Told("first"), Told("second")}},
    // A fault while the box is up (its own loop delivers the events) is not stacked
    // on it; one after it is told.
    {"FaultWhileBoxIsUp", [](QWidget* owner) { ThrowFromTimer(owner, "first"); },
     [](QObject* owner, size_t shownSoFar) {
         if (shownSoFar != 1)
             return;
         bool delivered = false;
         QTimer::singleShot(0, owner, [&delivered] {
             delivered = true;
             throw std::runtime_error("meanwhile");
         });
         QElapsedTimer waited;
         waited.start();
         while (!delivered && waited.elapsed() < 30000)
             QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
         ThrowFromTimer(owner, "after");
     },
     false, false, {Told("first"), Told("after")}},
};

// The child: the guarded application with the case's fault; a timer started before
// the fault ends the loop once the boxes are shown. What the boxes said goes to
// stderr, then the child exits with the loop's code.
[[noreturn]] void RunGuarded(const EscapeCase& c)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "guardedapplication_tests";
    static char* argv[] = {name, nullptr};
    GuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Guarded"));
    UiTexts().SetBuiltinTexts();
    if (c.english && !UiTexts().LoadLanguageFile(QStringLiteral(KORVA_TEST_DATA "/../../config/language/English.inf")))
        std::_Exit(2);
    GuardDialogs dialogs;
    if (!c.ownBox)
        app.SetDialogs(&dialogs);
    QWidget owner; // never shown
    dialogs.owner = &owner;
    dialogs.during = c.during;

    QElapsedTimer waited;
    waited.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->icon() == QMessageBox::Critical) {
                dialogs.shown.push_back({box->text(), box->windowTitle(),
                                         box->standardButtons() == QMessageBox::Ok ? MB_OK : -1});
                box->button(QMessageBox::Ok)->click();
            }
        }
        if (dialogs.shown.size() >= c.told.size())
            QCoreApplication::exit(kLoopEnded);
        else if (waited.elapsed() > 30000)
            QCoreApplication::exit(kGaveUp);
    });
    watch.start(10);
    c.arrange(&owner);
    const int code = app.exec();

    std::fprintf(stderr, "boxes: %zu\n", dialogs.shown.size());
    for (const ScriptedDialogs::Shown& s : dialogs.shown)
        std::fprintf(stderr, "box %s (%d): %s\n", qUtf8Printable(s.caption), s.buttons, qUtf8Printable(s.text));
    std::fflush(stderr);
    std::_Exit(code);
}

// A pattern that matches `text` as it stands.
std::string Literal(const QByteArray& text)
{
    std::string out;
    for (char ch : text) {
        if (std::string_view(".[]{}()\\*+?|^$").find(ch) != std::string_view::npos)
            out += '\\';
        out += ch;
    }
    return out;
}

class GuardedApplicationDeathTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(GuardedApplicationDeathTest, TellsTheFaultAndGoesOn)
{
    const EscapeCase& c = GetParam();
    QByteArray expected = "boxes: " + QByteArray::number(qsizetype(c.told.size())) + "\n";
    for (const QString& text : c.told)
        expected += "box Guarded (0): " + text.toUtf8() + "\n";
    EXPECT_EXIT(RunGuarded(c), ::testing::ExitedWithCode(kLoopEnded), Literal(expected));
}

INSTANTIATE_TEST_SUITE_P(Escapes, GuardedApplicationDeathTest, ::testing::ValuesIn(kEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

// What held the window, as the stall report names it: the event the loop handed out.
struct HeldCase {
    const char* name;
    void (*arrange)(QWidget* owner, const std::function<void()>& hold);
    const char* named; // what the stall report says held the window
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

const HeldCase kHolds[] = {
    {"QueuedCall",
     [](QWidget* owner, const std::function<void()>& hold) {
         QMetaObject::invokeMethod(owner, hold, Qt::QueuedConnection);
     },
     "queued call QWidget"},
    {"Key",
     [](QWidget* owner, const std::function<void()>& hold) {
         auto* edit = new QLineEdit(owner);
         QObject::connect(edit, &QLineEdit::returnPressed, hold);
         QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
     },
     "key QLineEdit"},
    // A timer's own object says little: the timer's owner is named.
    {"Timer",
     [](QWidget* owner, const std::function<void()>& hold) {
         auto* timer = new QTimer(owner);
         timer->setSingleShot(true);
         QObject::connect(timer, &QTimer::timeout, hold);
         timer->start(0);
     },
     "timer QWidget"},
};

// The child: the guarded application with a watch; the case's event holds the window
// until the watch sees it stalled. What the report said goes to stderr.
[[noreturn]] void RunHeld(const HeldCase& c)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "guardedapplication_tests";
    static char* argv[] = {name, nullptr};
    GuardedApplication app(argc, argv);
    UiTexts().SetBuiltinTexts();
    StallWatch watch(std::chrono::milliseconds(20));
    QWidget owner; // never shown
    // Stalls before the hold (the line edit's making) are not the case's.
    std::optional<std::size_t> before;
    c.arrange(&owner, [&watch, &before] {
        test::PollUntil([&watch] { return watch.Stalling(); });
        before = watch.Stalls().size();
    });
    const bool reported = test::PumpUntil([&] { return before && watch.Stalls().size() > *before; });
    std::fprintf(stderr, "reported %d\n", int(reported));
    const std::vector<Stall> stalls = watch.Stalls();
    for (std::size_t i = before.value_or(0); i < stalls.size(); ++i)
        std::fprintf(stderr, "stall: %s\n", qUtf8Printable(stalls[i].doing));
    std::fflush(stderr);
    std::_Exit(0);
}

class StallNamesDeathTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(StallNamesDeathTest, AStallIsNamedByTheEventThatHeldTheWindow)
{
    const HeldCase& c = GetParam();
    EXPECT_EXIT(RunHeld(c), ::testing::ExitedWithCode(0),
                "reported 1\nstall: .*" + Literal(c.named) + " [0-9]+ ms");
}

INSTANTIATE_TEST_SUITE_P(Holds, StallNamesDeathTest, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

// A window the system gives no memory to draw on: a group box's frame, drawn on a
// surface that could not be made, crashed in Qt's own code. Here it is not drawn;
// where it is the program's first window, the program says it cannot go on and its
// loop ends with 1; a later one leaves the program at work.
[[noreturn]] void RunUndrawable(bool drawnBefore)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "guardedapplication_tests";
    static char* argv[] = {name, nullptr};
    GuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Guarded"));
    UiTexts().SetBuiltinTexts();
    QWidget small;
    small.resize(200, 100);
    new QGroupBox(QStringLiteral("small"), &small);
    if (drawnBefore) {
        small.show();
        test::PumpUntil([&] { return small.isVisible(); });
        small.repaint();
    }
    // A window far larger than what is left: its surface cannot be made.
    QWidget large;
    large.resize(8000, 8000);
    (new QGroupBox(QStringLiteral("large"), &large))->setGeometry(10, 10, 400, 300);
    const rlimit cap{rlim_t(test::ProcessStatusBytes("VmSize:") + (std::int64_t(48) << 20)), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &cap);
    large.show();
    std::fprintf(stderr, "shown\n");
    QTimer::singleShot(500, [] { QCoreApplication::exit(kLoopEnded); });
    const int code = app.exec();
    std::fprintf(stderr, "loop %d cannot draw %d\n", code, int(app.CannotDraw()));
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(GuardedApplicationDeathTest, AWindowWithNoMemoryToDrawOnIsNotDrawn)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    EXPECT_EXIT(RunUndrawable(false), ::testing::ExitedWithCode(0),
                "shown\nGuarded: 系统资源不足\nloop 1 cannot draw 1\n");
    EXPECT_EXIT(RunUndrawable(true), ::testing::ExitedWithCode(0), "shown\nloop 42 cannot draw 0\n");
#endif
}

} // namespace
} // namespace korva
