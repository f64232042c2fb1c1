/*
 * Widget tests for the password gate, the screen-parameter dialog, the network dialog, the
 * settings commands that chain them, and the brightness slider. The dialogs are found by object
 * names taken from resource ids. Modal dialogs opened by a command are driven by WhenShown timers
 * that act inside the dialog's own event loop. Sends go to SimCard over serial or UDP, and
 * messages are captured by scripted dialogs. UiTexts is a shared table, so tests that load another
 * language restore the built-in texts at the end.
 */
#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/ui/brightnessslider.h"
#include "link/cardtransfer.h"
#include "link/clockbrightness.h"
#include "link/ui/ledparametersetdialog.h"
#include "link/ui/netconfigdialog.h"
#include "link/password.h"
#include "link/ui/passworddialog.h"
#include "link/ui/settingscommands.h"
#include "linktestsupport.h"
#include "shell/ui/widgets/mysliderctrl.h"
#include "simcard.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;
using namespace korva::test;

namespace {

template <typename T = QWidget>
T* Child(QWidget* parent, const char* name)
{
    // A missing child records a non-fatal failure with its name, and the null pointer is still
    // returned.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Acts once on the first shown dialog of type T, whenever it comes up. The watch
// ends when it has acted, or when the returned timer is deleted.
template <typename T>
QPointer<QTimer> WhenShown(std::function<void(T*)> act)
{
    // The timer polls every 5 ms. A command that opens a modal dialog waits inside that dialog's
    // event loop, and the timer's timeouts are delivered there, so the callback runs while the
    // dialog is up.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                // The timer is stopped and scheduled for deletion before `act` runs. That way
                // `act` can open further nested dialogs, or chain another WhenShown, without this
                // timer firing again.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    timer->start();
    // The QPointer turns null once the timer has been deleted after acting. A caller can therefore
    // delete whatever it points to, since deleting null does nothing.
    return timer;
}

// Saves what a window shows when KORVA_SHOTS names a folder.
void Shot(QWidget* window, const char* name)
{
    const QString folder = qEnvironmentVariable("KORVA_SHOTS");
    if (folder.isEmpty())
        return;
    // Showing the window and processing events first lets it paint before grab() captures it.
    window->show();
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

LinkTimings DialogTimings()
{
    LinkTimings t = FastTimings();
    // Fast timings, except that UDP receives wait 60 ms, which is long enough for SimCard over
    // loopback.
    t.UdpReceiveTimeout = LinkTimings::ms(60);
    return t;
}

class CountingCanvas : public CKORVAView::CanvasHost {
public:
    int invalidations = 0;
    // Counts repaints, so the tests can check that a command invalidated the canvas exactly once.
    void Invalidate() override { ++invalidations; }
    int TrackPopupMenu(const std::vector<std::pair<int, QString>>&, QPoint) override { return 0; }
    void RelabelMainMenu() override {}
};

// ---- Password ----

class PasswordGate : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("korva.ini")), QSettings::IniFormat};
    // The settings file is fresh and empty, so the password is the delivered 735.
    SettingsPassword password{&settings};
    ScriptedDialogs dialogs;
};

TEST_F(PasswordGate, WrongEntryIsToldAndClearedRightOneCloses)
{
    CPassword dialog(password, &dialogs);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码输入窗口"));
    EXPECT_EQ(Child<QLabel>(&dialog, "1244")->text(), QStringLiteral("请输入密码:"));
    QLineEdit* edit = Child<QLineEdit>(&dialog, "1114");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());

    // Each refusal shows the error message, keeps the dialog open and empties the field. "735 " is
    // refused because matching is exact.
    for (const char* wrong : {"123", "735 ", ""}) {
        SCOPED_TRACE(wrong);
        edit->setText(QString::fromLatin1(wrong));
        Child<QPushButton>(&dialog, "IDOK")->click();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("密码输入错误！"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(edit->text().isEmpty()) << "the wrong entry is not left in the field";
    }
    EXPECT_EQ(dialogs.shown.size(), 3u);

    edit->setText(QStringLiteral("735"));
    Child<QPushButton>(&dialog, "IDOK")->click();
    // The right password closes the dialog without a message and still leaves the field empty.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_TRUE(edit->text().isEmpty());
    Shot(&dialog, "password");
}

TEST_F(PasswordGate, ChangedPasswordIsTheOneAsked)
{
    password.Change(QStringLiteral("159"));
    CPassword dialog(password, &dialogs);
    dialog.show();
    QLineEdit* edit = Child<QLineEdit>(&dialog, "1114");
    edit->setText(QStringLiteral("735"));
    // The check runs in accept() itself, not only on the OK button. The old 735 no longer opens
    // the dialog once the password has been changed.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    edit->setText(QStringLiteral("159"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---- Screen parameters ----

class ScreenDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        link.dialogs = &dialogs;
        link.choosers = &choosers;
        link.timings = DialogTimings();
        // The dialogs probe only `candidates`, and the UDP sends use link.cardPort.
        link.candidatePorts = [this] { return candidates; };
    }
    QLineEdit* Width() { return Child<QLineEdit>(dialog.get(), "1091"); }
    QLineEdit* Height() { return Child<QLineEdit>(dialog.get(), "1001"); }
    QLineEdit* Frequency() { return Child<QLineEdit>(dialog.get(), "1123"); }
    // Each call builds a new dialog over the same `values`, which the dialog edits directly.
    void Open()
    {
        dialog = std::make_unique<CLedParameterSetDialog>(values, link);
        dialog->show();
    }
    // Emits editingFinished by hand, which has the same effect as focus leaving the field. This is
    // where the frequency gets clamped.
    void LeaveFrequency() { Q_EMIT Frequency()->editingFinished(); }

    ScreenParameterValues values;
    ScriptedDialogs dialogs;
    ScriptedChoosers choosers;
    QStringList candidates;
    DialogLink link;
    std::unique_ptr<CLedParameterSetDialog> dialog;
};

TEST_F(ScreenDialog, OpensWithAFrequencyInRangeAndKeepsItOnOk)
{
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置屏参"));
    EXPECT_EQ(Width()->text(), QStringLiteral("480"));
    EXPECT_EQ(Height()->text(), QStringLiteral("240"));
    // The fresh record has frequency 0, which lies outside 30 to 99, so the dialog shows 50 and OK
    // stores 50.
    EXPECT_EQ(Frequency()->text(), QStringLiteral("50")) << "a fresh view's 0 is out of range";
    EXPECT_EQ(Child<QLabel>(dialog.get(), "1124")->text(), QStringLiteral("30Hz----99Hz"));
    EXPECT_TRUE(Child<QRadioButton>(dialog.get(), "1045")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog.get(), "1046")->isChecked());
    EXPECT_EQ(Child<QPushButton>(dialog.get(), "1129")->text(), QStringLiteral("网口发送"));
    Shot(dialog.get(), "screenparameters");
    Child<QPushButton>(dialog.get(), "IDOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(values.record.ScanFrequency, 50);
    EXPECT_EQ(values.record.LedWidth, 480);
}

TEST_F(ScreenDialog, NumberFieldsCountEveryOtherCharacterAsZero)
{
    struct Case {
        const char* text;
        int number;
    };
    // Every character that is not a digit counts as a zero digit. So "12a" reads as 120, "-5" as
    // 05 and " 8" as 08. Numbers that are too large saturate at INT_MAX.
    for (const Case& c : {Case{"12a", 120}, Case{"-5", 5}, Case{"", 0}, Case{"64", 64}, Case{" 8", 8},
                          Case{"99999999999", 0x7FFFFFFF}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CLedParameterSetDialog::FieldNumber(QString::fromLatin1(c.text)), c.number);
    }
    Open();
    Width()->setText(QStringLiteral("12a"));
    // The record follows the field as soon as its text changes, with no OK needed.
    EXPECT_EQ(values.record.LedWidth, 120);
    Height()->setText(QStringLiteral("-5"));
    EXPECT_EQ(values.record.LedHeight, 5);
}

TEST_F(ScreenDialog, SizeAndColourChangesResetTheFrequencyTo60)
{
    struct Case {
        const char* name;
        std::function<void(CLedParameterSetDialog*)> change;
    };
    // Each case starts from a new record with frequency 75. Any size edit or colour click, even on
    // the colour already chosen, resets it to 60 in both the field and the record.
    const Case cases[] = {
        {"Width", [](auto* d) { Child<QLineEdit>(d, "1091")->setText(QStringLiteral("256")); }},
        {"Height", [](auto* d) { Child<QLineEdit>(d, "1001")->setText(QStringLiteral("64")); }},
        {"TwoColour", [](auto* d) { Child<QRadioButton>(d, "1048")->click(); }},
        {"OneColourAgain", [](auto* d) { Child<QRadioButton>(d, "1045")->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values = {};
        values.record.ScanFrequency = 75;
        Open();
        EXPECT_EQ(Frequency()->text(), QStringLiteral("75"));
        c.change(dialog.get());
        EXPECT_EQ(Frequency()->text(), QStringLiteral("60"));
        EXPECT_EQ(values.record.ScanFrequency, 60);
    }
    EXPECT_EQ(values.record.Color, OneColor);
}

TEST_F(ScreenDialog, FrequencyIsClampedWhenTheEditIsLeft)
{
    Open();
    struct Case {
        const char* typed;
        const char* shown;
    };
    // When the field is left, the value is read as with FieldNumber and clamped to 30 through 99.
    // So "7x" becomes 70, "5" becomes 30 and "150" becomes 99.
    for (const Case& c : {Case{"5", "30"}, Case{"150", "99"}, Case{"30", "30"}, Case{"99", "99"}, Case{"7x", "70"}}) {
        SCOPED_TRACE(c.typed);
        Frequency()->setText(QString::fromLatin1(c.typed));
        LeaveFrequency();
        EXPECT_EQ(Frequency()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(values.record.ScanFrequency, Frequency()->text().toInt());
    }
    Frequency()->setText(QStringLiteral("3"));
    // accept() applies the same clamp when the field has not been left, so "3" is stored as 30.
    dialog->accept();
    EXPECT_EQ(values.record.ScanFrequency, 30) << "OK never takes an out-of-range frequency";
}

TEST_F(ScreenDialog, OrientationSwapsWidthAndHeight)
{
    Open();
    auto* vertical = Child<QRadioButton>(dialog.get(), "1049");
    auto* horizontal = Child<QRadioButton>(dialog.get(), "1046");
    // Choosing vertical swaps width and height once, sets BarLed and resets the frequency.
    // Choosing horizontal swaps them back and sets PosterLed.
    vertical->click();
    EXPECT_EQ(Width()->text(), QStringLiteral("240"));
    EXPECT_EQ(Height()->text(), QStringLiteral("480"));
    EXPECT_EQ(values.record.LedWidth, 240);
    EXPECT_EQ(values.record.LedHeight, 480);
    EXPECT_EQ(values.record.LedType, BarLed);
    EXPECT_EQ(values.record.ScanFrequency, 60);
    vertical->click();
    EXPECT_EQ(Width()->text(), QStringLiteral("240")) << "a second click changes nothing";
    horizontal->click();
    EXPECT_EQ(Width()->text(), QStringLiteral("480"));
    EXPECT_EQ(values.record.LedType, PosterLed);
}

TEST_F(ScreenDialog, ScanTextsTravelThroughTheHiddenLists)
{
    // Known texts: the scan type is rebuilt at the opening, OK keeps the texts.
    values.record.ScanText = UiTexts().Text(1038);
    values.record.WiringText = UiTexts().Text(1046);
    values.ScanType = QStringLiteral("old");
    Open();
    EXPECT_EQ(values.ScanType, UiTexts().Text(1038) + UiTexts().Text(1046));
    dialog->accept();
    EXPECT_EQ(values.record.ScanText, UiTexts().Text(1038));
    EXPECT_EQ(values.record.WiringText, UiTexts().Text(1046));

    // Texts of another language: nothing selected, so OK empties them and the scan
    // type stays.
    values.record.ScanText = QStringLiteral("16掃描");
    values.record.WiringText = QStringLiteral("something");
    values.ScanType = QStringLiteral("kept");
    Open();
    dialog->accept();
    EXPECT_TRUE(values.record.ScanText.isEmpty());
    EXPECT_TRUE(values.record.WiringText.isEmpty());
    EXPECT_EQ(values.ScanType, QStringLiteral("kept"));
    EXPECT_TRUE(values.DataReverse);
}

TEST_F(ScreenDialog, SendButtonsPutTheFrequencyOnTheCard)
{
    SimCard serialCard, udpCard;
    ASSERT_TRUE(serialCard.StartSerial());
    ASSERT_TRUE(udpCard.StartUdp());
    candidates = {serialCard.SerialName()};
    link.cardPort = udpCard.UdpPort();
    values.LinkIP = QStringLiteral("127.0.0.1");
    Open();
    // The width edit resets the frequency to 60, and the serial send button then carries that
    // value.
    Width()->setText(QStringLiteral("320")); // frequency 60
    Child<QPushButton>(dialog.get(), "1122")->click();
    ASSERT_TRUE(serialCard.WaitFor("SETFREQ", 1));
    // back() is used because the probe sends its own command to the serial card first.
    EXPECT_EQ(serialCard.Commands().back(), QByteArray("SETFREQ 60"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("扫描刷新频率修改成功！请重新传输显示屏上的内容。"));

    Frequency()->setText(QStringLiteral("45"));
    // The network button sends to values.LinkIP at link.cardPort. The UDP card receives only
    // SETFREQ, with no probe before it.
    Child<QPushButton>(dialog.get(), "1129")->click();
    ASSERT_TRUE(udpCard.WaitFor("SETFREQ", 1));
    EXPECT_EQ(udpCard.Commands(), QList<QByteArray>{"SETFREQ 45"});
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("扫描刷新频率修改成功！请重新传输显示屏上的内容。"));

    // When the card is silent, the network send reports a failure message.
    udpCard.Script("SETFREQ", -1, SimFault::Silence);
    Child<QPushButton>(dialog.get(), "1129")->click();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("扫描频率设置失败！请检查通信线路！"));

    // With no candidates, the serial button ends in the no-port message.
    candidates = {};
    Child<QPushButton>(dialog.get(), "1122")->click();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[3].text, QStringLiteral("没有检测到可以通信的串口,请检查通信线路！"));
}

// ---- Settings commands ----

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        // The config files go under the temporary folder, and repaints are counted by the canvas.
        view.SetProgramFolder(dir.path());
        view.Canvas = &canvas;
        commands.SetPassword(&password);
        DialogLink link;
        link.dialogs = &dialogs;
        link.timings = DialogTimings();
        link.candidatePorts = [] { return QStringList(); };
        // The serial path has no candidate ports here, and the gateway is always 127.0.0.1.
        commands.SetLink(link);
        commands.SetGatewaySource([] { return std::optional<QString>(QStringLiteral("127.0.0.1")); });
    }
    QString LedConfig() const { return dir.filePath(QStringLiteral("config/LEDCONFIG.ini")); }
    QString NetConfig() const { return dir.filePath(QStringLiteral("config/NETCONFIG.ini")); }

    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("korva.ini")), QSettings::IniFormat};
    SettingsPassword password{&settings};
    ScriptedDialogs dialogs;
    CountingCanvas canvas;
    CKORVAView view{&dialogs};
    SettingsCommands commands{view, nullptr};
};

TEST_F(Settings, RefusedPasswordLeavesTheRecordButRepaints)
{
    // The wrong password is accepted, which shows the error and leaves the gate open, and then the
    // gate is rejected. OnSetScreenParameters must then end without opening the parameter dialog.
    WhenShown<CPassword>([](CPassword* d) {
        d->Edit()->setText(QStringLiteral("000"));
        d->accept();
        d->reject();
    });
    commands.OnSetScreenParameters();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("密码输入错误！"));
    // The record and the config file are left as they were, but the canvas is still repainted
    // once.
    EXPECT_EQ(view.LedParameters, CLedParameterSet());
    EXPECT_FALSE(QFile::exists(LedConfig()));
    EXPECT_EQ(canvas.invalidations, 1);
}

TEST_F(Settings, CancelKeepsTheSizeButTakesTheResetFrequency)
{
    WhenShown<CPassword>([](CPassword* d) {
        d->Edit()->setText(QStringLiteral("735"));
        d->accept();
        WhenShown<CLedParameterSetDialog>([](CLedParameterSetDialog* p) {
            // The width edit resets the frequency to 60 in the dialog's values before the cancel.
            p->findChild<QLineEdit*>(QStringLiteral("1091"))->setText(QStringLiteral("256"));
            p->reject();
        });
    });
    commands.OnSetScreenParameters();
    // After the cancel the width stays 480, but the reset frequency 60 is taken and written to
    // LEDCONFIG.ini. A second view reads both values back.
    EXPECT_EQ(view.LedParameters.LedWidth, 480);
    EXPECT_EQ(view.LedParameters.ScanFrequency, 60);
    ASSERT_TRUE(QFile::exists(LedConfig()));
    CKORVAView other;
    other.SetProgramFolder(dir.path());
    other.ReadWriteLedConfig("r");
    EXPECT_EQ(other.LedParameters.ScanFrequency, 60);
    EXPECT_EQ(other.LedParameters.LedWidth, 480);
    EXPECT_EQ(canvas.invalidations, 1);
}

TEST_F(Settings, OkTakesTheEditsIntoTheViewAndTheFile)
{
    WhenShown<CPassword>([](CPassword* d) {
        d->Edit()->setText(QStringLiteral("735"));
        d->accept();
        WhenShown<CLedParameterSetDialog>([](CLedParameterSetDialog* p) {
            // The vertical click swaps the size to 240 × 480, and the two-colour click resets the
            // frequency to 60. OK takes all of it into the view and the file.
            p->findChild<QRadioButton*>(QStringLiteral("1049"))->click();
            p->findChild<QRadioButton*>(QStringLiteral("1048"))->click();
            p->accept();
        });
    });
    commands.OnSetScreenParameters();
    EXPECT_EQ(view.LedParameters.LedWidth, 240);
    EXPECT_EQ(view.LedParameters.LedHeight, 480);
    EXPECT_EQ(view.LedParameters.LedType, BarLed);
    EXPECT_EQ(view.LedParameters.Color, TwoColor);
    EXPECT_EQ(view.LedParameters.ScanFrequency, 60);
    CKORVAView other;
    other.SetProgramFolder(dir.path());
    other.ReadWriteLedConfig("r");
    EXPECT_EQ(other.LedParameters.LedType, BarLed);
    EXPECT_EQ(other.LedParameters.LedWidth, 240);
}

// A typed size the canvas cannot draw is not taken (it would hang the start-up once
// written back); a size that can be drawn is, and makes the project one to save.
TEST_F(Settings, AnUndrawableTypedSizeIsNotTaken)
{
    struct Case {
        const char* width;
        const char* height;
        int wantWidth, wantHeight;
    } cases[] = {{"9999999999", "64", 480, 64}, {"0", "4097", 480, 240}, {"256", "32", 256, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.LedParameters = CLedParameterSet();
        view.Modified = false;
        // The callbacks capture the current case by reference. They run inside
        // OnSetScreenParameters while `c` is still alive.
        WhenShown<CPassword>([&c](CPassword* d) {
            d->Edit()->setText(QStringLiteral("735"));
            d->accept();
            WhenShown<CLedParameterSetDialog>([&c](CLedParameterSetDialog* p) {
                p->findChild<QLineEdit*>(QStringLiteral("1091"))->setText(QLatin1String(c.width));
                p->findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QLatin1String(c.height));
                p->accept();
            });
        });
        commands.OnSetScreenParameters();
        EXPECT_EQ(view.LedParameters.LedWidth, c.wantWidth);
        EXPECT_EQ(view.LedParameters.LedHeight, c.wantHeight);
        EXPECT_TRUE(view.Modified); // the frequency went to 60 with the size edit
        CKORVAView other;
        other.SetProgramFolder(dir.path());
        other.ReadWriteLedConfig("r");
        EXPECT_EQ(other.LedParameters.LedWidth, c.wantWidth);
    }
}

TEST_F(Settings, NetworkDialogShowsDefaultsAndCancelKeepsTheViewEmpty)
{
    QStringList shown;
    WhenShown<CPassword>([&shown](CPassword* d) {
        d->Edit()->setText(QStringLiteral("735"));
        d->accept();
        WhenShown<CNetConfigDialog>([&shown](CNetConfigDialog* n) {
            // The four address fields and the prefix label are read before the cancel. The prefix
            // comes from the gateway source.
            for (const char* id : {"1346", "1342", "1343", "1344"})
                shown.append(n->findChild<QLineEdit*>(QString::fromLatin1(id))->text());
            shown.append(n->findChild<QLabel*>(QStringLiteral("1361"))->text());
            n->reject();
        });
    });
    commands.OnNetworkSettings();
    // An empty view config gives the default link address twice, the default gateway and
    // DefaultDns.
    EXPECT_EQ(shown, (QStringList{"192.168.1.108", "192.168.1.108", "192.168.1.1", SettingsCommands::DefaultDns,
                                  "127.0.0."}));
    // A cancel leaves the view's network config empty and writes no NETCONFIG.ini.
    EXPECT_TRUE(view.NetConfig.LinkIP.isEmpty());
    EXPECT_TRUE(view.NetConfig.DNS.isEmpty());
    EXPECT_FALSE(QFile::exists(NetConfig()));
}

TEST_F(Settings, NetworkDialogOkWritesTheAddresses)
{
    WhenShown<CPassword>([](CPassword* d) {
        d->Edit()->setText(QStringLiteral("735"));
        d->accept();
        WhenShown<CNetConfigDialog>([](CNetConfigDialog* n) {
            n->findChild<QLineEdit*>(QStringLiteral("1346"))->setText(QStringLiteral("10.1.2.3"));
            n->accept();
        });
    });
    commands.OnNetworkSettings();
    // Field 1346 becomes LinkIP. The untouched gateway keeps its default, and the file is read
    // back by a second view.
    EXPECT_EQ(view.NetConfig.LinkIP, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(view.NetConfig.Gateway, QStringLiteral("192.168.1.1"));
    CKORVAView other;
    other.SetProgramFolder(dir.path());
    other.ReadWriteNetConfig("r");
    EXPECT_EQ(other.NetConfig.LinkIP, QStringLiteral("10.1.2.3"));
}

TEST_F(Settings, CancelledPasswordOpensNoNetworkDialog)
{
    bool netDialog = false;
    // The password dialog is rejected, so the network dialog watch must never fire.
    WhenShown<CPassword>([](CPassword* d) { d->reject(); });
    QPointer<QTimer> watch = WhenShown<CNetConfigDialog>([&netDialog](CNetConfigDialog* n) {
        netDialog = true;
        n->reject();
    });
    commands.OnNetworkSettings();
    // Events are processed so the pending watch gets a chance to act before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(netDialog);
    // The watch never acted, so its timer still exists and is deleted here to end the polling.
    delete watch.data();
    EXPECT_TRUE(view.NetConfig.LinkIP.isEmpty());
}

// The texts of the dialog resource that no section of a language file loads: in the
// English window the words the table has for them, the resource's own otherwise.
TEST_F(ScreenDialog, ShowsTheEnglishTheTableHasForItsResourceTexts)
{
    // KORVA_SOURCE_CONFIG is the path of the config folder in the source tree, which holds the
    // language files.
    ASSERT_TRUE(UiTexts().LoadLanguageFile(QStringLiteral(KORVA_SOURCE_CONFIG "/language/English.inf")));
    Open();
    EXPECT_EQ(Child<QPushButton>(dialog.get(), "1129")->text(), QStringLiteral("Send via network"));
    bool note = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        note = note || label->text().startsWith(QStringLiteral("The scan type can also be set"));
    EXPECT_TRUE(note);
    // The built-in texts are restored because UiTexts is shared by every later test.
    UiTexts().SetBuiltinTexts();
}

// ---- Network dialog ----

class NetDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        link.dialogs = &dialogs;
        link.choosers = &choosers;
        link.timings = DialogTimings();
        link.candidatePorts = [this] { return candidates; };
        fields = {QStringLiteral("192.168.1.108"), QStringLiteral("192.168.1.108"), QStringLiteral("192.168.1.1"),
                  QStringLiteral("114.114.114.114")};
    }
    void Open(std::optional<QString> gateway = QStringLiteral("127.0.0.1"))
    {
        // Each Open builds a new dialog with its own gateway source. Pauses are cut so that
        // setting addresses does not wait, and the end of a search waits only 10 ms.
        dialog = std::make_unique<CNetConfigDialog>(fields, link, nullptr, [gateway] { return gateway; });
        NetDialogTimings pauses;
        pauses.AddressSetPause = {};
        pauses.SearchEndPause = LinkTimings::ms(10);
        dialog->SetPauses(pauses);
        dialog->show();
    }
    QLineEdit* Edit(const char* id) { return Child<QLineEdit>(dialog.get(), id); }
    QTableWidget* Results() { return Child<QTableWidget>(dialog.get(), "1359"); }
    void Search(int first, int last)
    {
        // 1360 and 1170 are the first and last host numbers of the search range. The search runs
        // in the background, so events are pumped until it has finished.
        Edit("1360")->setText(QString::number(first));
        Edit("1170")->setText(QString::number(last));
        Child<QPushButton>(dialog.get(), "1135")->click();
        EXPECT_TRUE(PumpUntil([this] { return !dialog->Searching(); }));
    }

    CNetConfig fields;
    ScriptedDialogs dialogs;
    ScriptedChoosers choosers;
    QStringList candidates;
    DialogLink link;
    std::unique_ptr<CNetConfigDialog> dialog;
};

TEST_F(NetDialog, OpensWithTheFieldsAndTheLocalNetwork)
{
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("网络参数设置"));
    EXPECT_EQ(Edit("1346")->text(), QStringLiteral("192.168.1.108"));
    EXPECT_EQ(Edit("1344")->text(), QStringLiteral("114.114.114.114"));
    EXPECT_EQ(Edit("1360")->text(), QStringLiteral("1"));
    EXPECT_EQ(Edit("1170")->text(), QStringLiteral("255"));
    EXPECT_EQ(Child<QLabel>(dialog.get(), "1361")->text(), QStringLiteral("127.0.0."));
    EXPECT_EQ(Results()->columnCount(), 3);
    EXPECT_EQ(Results()->horizontalHeaderItem(1)->text(), QStringLiteral("网关"));
    // The gateway is looked up at opening without any message, and the prefix label shows the
    // gateway without its last number.
    EXPECT_TRUE(dialogs.shown.empty()) << "the lookup at the opening is quiet";

    // With no gateway found, the prefix falls back to "192.168.1.". The 1136 button shows a
    // message in either case, and with a gateway that message names it and the prefix follows it.
    Open(std::nullopt);
    EXPECT_EQ(dialog->NetPrefix(), QStringLiteral("192.168.1."));
    Child<QPushButton>(dialog.get(), "1136")->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    Open(QStringLiteral("10.20.30.1"));
    Child<QPushButton>(dialog.get(), "1136")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("您的本地网关为:10.20.30.1"));
    EXPECT_EQ(dialog->NetPrefix(), QStringLiteral("10.20.30."));
}

TEST_F(NetDialog, ShowsTheEnglishTheTableHasForItsResourceTexts)
{
    ASSERT_TRUE(UiTexts().LoadLanguageFile(QStringLiteral(KORVA_SOURCE_CONFIG "/language/English.inf")));
    Open();
    const std::pair<const char*, const char*> buttons[] = {
        {"1349", "Set via network"}, {"1350", "Set via serial port"}, {"1131", "Read via serial port"},
        {"IDOK", "OK"}, {"IDCANCEL", "Cancel"}};
    // Buttons, a group title, a column header and labels take the English the table has for their
    // resource texts.
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(Child<QPushButton>(dialog.get(), name)->text(), QLatin1String(text)) << name;
    EXPECT_EQ(Child<QGroupBox>(dialog.get(), "1244")->title(), QStringLiteral("Card IP settings"));
    EXPECT_EQ(Results()->horizontalHeaderItem(1)->text(), QStringLiteral("Gateway"));
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Current link IP")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Gateway")));
    // What no language file gives stays as the resource has it.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("网络参数设置"));
    EXPECT_EQ(Child<QPushButton>(dialog.get(), "1135")->text(), QStringLiteral("搜索"));
    UiTexts().SetBuiltinTexts();
}

TEST_F(NetDialog, SearchOverALoopbackRangeFillsTheRowsAndTheFields)
{
    SimCard a, b;
    a.SetUdpAddress("127.0.0.108");
    ASSERT_TRUE(a.StartUdp());
    // Both cards listen on the same port at different loopback addresses. This lets one cardPort
    // serve the search across the range.
    b.SetUdpAddress("127.0.0.110", a.UdpPort());
    ASSERT_TRUE(b.StartUdp());
    a.SetAddresses({"192.168.1.108", "192.168.1.1", "202.96.134.133"});
    b.SetAddresses({"192.168.1.110", "192.168.1.254", "8.8.8.8"});
    link.cardPort = a.UdpPort();
    Open();
    // Hosts 105 to 111 reach both cards. Rows come out in address order, and the first card found
    // fills the fields.
    Search(105, 111);
    ASSERT_EQ(Results()->rowCount(), 2);
    EXPECT_EQ(Results()->item(0, 0)->text(), QStringLiteral("192.168.1.108"));
    EXPECT_EQ(Results()->item(0, 1)->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(Results()->item(0, 2)->text(), QStringLiteral("202.96.134.133"));
    // The first card's addresses fill the fields.
    EXPECT_EQ(Edit("1346")->text(), QStringLiteral("192.168.1.108"));
    EXPECT_EQ(Edit("1342")->text(), QStringLiteral("192.168.1.108"));
    EXPECT_EQ(Edit("1343")->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(Edit("1344")->text(), QStringLiteral("202.96.134.133"));
    EXPECT_EQ(Child<QLabel>(dialog.get(), "1351")->text(), QStringLiteral(" "));
    Shot(dialog.get(), "network");

    // Picking a row takes that card.
    Results()->setCurrentCell(1, 0);
    EXPECT_EQ(Edit("1346")->text(), QStringLiteral("192.168.1.110"));
    EXPECT_EQ(Edit("1343")->text(), QStringLiteral("192.168.1.254"));

    // A second search starts from an empty list.
    Search(110, 112);
    ASSERT_EQ(Results()->rowCount(), 1);
    EXPECT_EQ(dialog->Found().size(), 1);
    EXPECT_EQ(Results()->item(0, 0)->text(), QStringLiteral("192.168.1.110"));
}

TEST_F(NetDialog, ClosingDuringASearchStopsAndJoinsIt)
{
    // Nothing answers, and the first host alone is waited for far longer than the
    // close may take: a close that let the search run on fails.
    link.cardPort = 9;
    link.timings.UdpReceiveTimeout = LinkTimings::ms(600000);
    link.timings.UdpAnswerBound = LinkTimings::ms(600000);
    Open();
    Edit("1360")->setText(QStringLiteral("0"));
    Child<QPushButton>(dialog.get(), "1135")->click();
    ASSERT_TRUE(dialog->Searching());
    // The search button stays disabled while a search runs.
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "1135")->isEnabled()) << "one search at a time";
    // Closed once the first host is being asked.
    QLabel* status = Child<QLabel>(dialog.get(), "1351");
    PumpUntil([status] { return status->text() == QStringLiteral("正在搜索控制卡..."); });
    ASSERT_EQ(status->text(), QStringLiteral("正在搜索控制卡..."));
    const auto before = std::chrono::steady_clock::now();
    dialog->reject();
    // reject() must stop the background search and join it within kPatience, rather than waiting
    // out the receive timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - before, kPatience);
    EXPECT_FALSE(dialog->Searching());
    // Events are processed before the dialog is destroyed, so anything the search queued is
    // handled while the dialog still exists.
    QCoreApplication::processEvents();
    dialog.reset();
}

TEST_F(NetDialog, UdpSetReachesTheCardAndTakesTheNewAddress)
{
    SimCard card;
    ASSERT_TRUE(card.StartUdp());
    link.cardPort = card.UdpPort();
    fields = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("10.9.8.1"),
              QStringLiteral("10.9.8.2")};
    Open();
    Child<QPushButton>(dialog.get(), "1349")->click();
    ASSERT_TRUE(card.WaitFor("SYSRESET", 1));
    QList<QByteArray> names;
    // Only the command word is kept, the text before the first space.
    for (const QByteArray& c : card.Commands())
        names.append(c.left(c.indexOf(' ') < 0 ? c.size() : c.indexOf(' ')));
    // The setting order is gateway, then DNS, then IP, and then a reset.
    EXPECT_EQ(names, (QList<QByteArray>{"SETGW", "SETDNS", "SETIP", "SYSRESET"}));
    EXPECT_EQ(card.CurrentAddresses().gateway, QByteArray("10.9.8.1"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("网络参数设置成功！显示屏正在重启！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Network settings"));
    EXPECT_EQ(Child<QLabel>(dialog.get(), "1351")->text(), QStringLiteral(" "));

    // A half-typed address is refused before anything is sent.
    Edit("1344")->setText(QStringLiteral("10.9."));
    Child<QPushButton>(dialog.get(), "1349")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("控制卡DNS设置失败！"));
    EXPECT_EQ(card.Commands().size(), 4);
}

TEST_F(NetDialog, SerialReadAndSet)
{
    SimCard card;
    ASSERT_TRUE(card.StartSerial());
    card.SetAddresses({"192.168.5.9", "192.168.5.1", "202.96.128.86"});
    candidates = {card.SerialName()};
    Open();
    // 1131 reads the card's addresses over serial and fills both 1346 and 1342 with the card's IP.
    Child<QPushButton>(dialog.get(), "1131")->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("网络参数读取成功！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Serial Read"));
    EXPECT_EQ(Edit("1346")->text(), QStringLiteral("192.168.5.9"));
    EXPECT_EQ(Edit("1342")->text(), QStringLiteral("192.168.5.9"));
    EXPECT_EQ(Edit("1343")->text(), QStringLiteral("192.168.5.1"));
    EXPECT_EQ(Edit("1344")->text(), QStringLiteral("202.96.128.86"));

    Edit("1342")->setText(QStringLiteral("192.168.5.20"));
    // 1350 sets the edited addresses over serial. Afterwards, the link address field 1346 takes
    // the card's new IP.
    Child<QPushButton>(dialog.get(), "1350")->click();
    ASSERT_TRUE(card.WaitFor("SYSRESET", 1));
    EXPECT_EQ(card.CurrentAddresses().ip, QByteArray("192.168.5.20"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("网络参数设置成功！显示屏正在重启！"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("Serial settings"));
    EXPECT_EQ(Edit("1346")->text(), QStringLiteral("192.168.5.20")) << "the link address follows the card";

    // An answer with no DNS part fails the read, and the fields keep their earlier values.
    card.SetAddressAnswers({"IP: 192.168.5.20;", "GW: 192.168.5.1;"});
    Child<QPushButton>(dialog.get(), "1131")->click();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("读取DNS失败！"));
    EXPECT_EQ(Edit("1344")->text(), QStringLiteral("202.96.128.86")) << "the fields are not changed";
}

// The card's own 2 ms window; a busy machine reads the answers 20 ms late.
TEST_F(NetDialog, NetworkButtonsTakeAnswersReadLate)
{
    SimCard card;
    card.SetLateDelay(std::chrono::milliseconds(20));
    for (const char* command : {"SETFREQ", "SETGW", "SETDNS", "SETIP"})
        card.Script(command, -1, SimFault::LateAnswer);
    ASSERT_TRUE(card.StartUdp());
    link.cardPort = card.UdpPort();
    // The default timings are used here, not the fast ones. Both dialogs must still take the late
    // answers as successes.
    link.timings = LinkTimings();
    ScreenParameterValues values;
    values.LinkIP = QStringLiteral("127.0.0.1");
    CLedParameterSetDialog screen(values, link);
    screen.show();
    Child<QPushButton>(&screen, "1129")->click();
    fields = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("10.9.8.1"),
              QStringLiteral("10.9.8.2")};
    Open();
    Child<QPushButton>(dialog.get(), "1349")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("扫描刷新频率修改成功！请重新传输显示屏上的内容。"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("网络参数设置成功！显示屏正在重启！"));
}

// ---- Opening the dialogs' serial port ----

// A port that cannot be opened and one that opens but takes no line settings (a
// file that is no terminal) are told from different text slots, on every serial
// button of both dialogs. Two cards answer, so the name comes from the chooser.
TEST(DialogPortOpening, FailuresAreToldFromTheirOwnSlots)
{
    EnsureCoreApp();
    UiTexts().SetBuiltinTexts();
    // Slots 165 and 166 are given distinct texts, so the check can tell which failure slot each
    // case uses.
    UiTexts().SetText(165, QStringLiteral("not opened"));
    UiTexts().SetText(166, QStringLiteral("no line settings"));
    SimCard a, b;
    ASSERT_TRUE(a.StartSerial());
    ASSERT_TRUE(b.StartSerial());
    QTemporaryDir dir;
    const QString notATerminal = dir.filePath(QStringLiteral("ttyFile"));
    // An empty regular file opens as a path, but it takes no terminal line settings.
    ASSERT_TRUE(WriteBytes(notATerminal, QByteArray()));
    const QString missing = dir.filePath(QStringLiteral("ttyMissing"));

    ScriptedDialogs dialogs;
    ScriptedChoosers choosers;
    DialogLink link;
    link.dialogs = &dialogs;
    link.choosers = &choosers;
    link.timings = DialogTimings();
    // Both cards answer the probe, so each click asks the chooser. The chooser's queued answer
    // picks the path under test.
    link.candidatePorts = [&] { return QStringList{a.SerialName(), b.SerialName()}; };
    ScreenParameterValues values;
    CLedParameterSetDialog screen(values, link);
    CNetConfig fields{QStringLiteral("192.168.1.108"), QStringLiteral("192.168.1.108"), QStringLiteral("192.168.1.1"),
                      QStringLiteral("114.114.114.114")};
    CNetConfigDialog net(fields, link, nullptr, [] { return std::optional<QString>(); });
    screen.show();
    net.show();

    struct Button {
        QWidget* dialog;
        const char* id;
    };
    // Each of the three serial buttons is tried with both bad paths, and each try must show
    // exactly one message from the expected slot.
    for (const Button& button : {Button{&screen, "1122"}, Button{&net, "1350"}, Button{&net, "1131"}}) {
        for (const auto& [name, text] : {std::pair{notATerminal, "no line settings"}, std::pair{missing, "not opened"}}) {
            SCOPED_TRACE(std::string(button.id) + " " + name.toStdString());
            dialogs.shown.clear();
            choosers.portAnswers.push_back(name);
            Child<QPushButton>(button.dialog, button.id)->click();
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, QString::fromLatin1(text));
        }
    }
    // The file is still empty, so nothing was written to a path that failed its line settings.
    EXPECT_EQ(QFileInfo(notATerminal).size(), 0) << "nothing is written to what is no port";
    UiTexts().SetBuiltinTexts();
}

// ---- Brightness slider ----

TEST(BrightnessSliderPlacement, StaysInsideTheView)
{
    // Placement puts a 200 × 55 rect 30 px to the left of x and clamps it to the range 0 through
    // viewWidth − 200. For example, 100 gives 70, and 790 gives 760, which clamps to 600. A view
    // narrower than 200 pins the rect at 0.
    EXPECT_EQ(ViewBrightnessSlider::Placement(100, 800), QRect(70, 0, 200, 55));
    EXPECT_EQ(ViewBrightnessSlider::Placement(10, 800), QRect(0, 0, 200, 55));
    EXPECT_EQ(ViewBrightnessSlider::Placement(790, 800), QRect(600, 0, 200, 55));
    EXPECT_EQ(ViewBrightnessSlider::Placement(-500, 800), QRect(0, 0, 200, 55));
    EXPECT_EQ(ViewBrightnessSlider::Placement(50, 120), QRect(0, 0, 200, 55));
}

TEST(BrightnessSliderCommand, ConfirmedLevelSevenSendsSetBright7)
{
    EnsureCoreApp();
    UiTexts().SetBuiltinTexts();
    SimCard card;
    ASSERT_TRUE(card.StartSerial());
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
    transfer.SetProgressWindow(&window);
    transfer.SetTimings(FastTimings());
    transfer.SetCandidatePorts([&card] { return QStringList{card.SerialName()}; });
    ClockBrightness commands{view, transfer};
    QWidget canvas;
    canvas.resize(800, 400);
    canvas.show();
    ViewBrightnessSlider slider(&canvas, &commands);
    commands.SetSlider(&slider);

    // Before the first ShowAt, Position is 0.
    EXPECT_EQ(slider.Position(), 0) << "level 0 before the slider was ever shown";
    slider.ShowAt(100);
    CMySliderCtrl* control = slider.Slider();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(70, 0, 200, 55));
    EXPECT_EQ(control->minimum(), 0);
    // The slider's range is 0 through 9.
    EXPECT_EQ(control->maximum(), 9);
    control->setValue(7);

    // The release lands 20 px from the right edge at height 42, the spot taken as the slider's OK
    // area.
    const QPointF inOk(control->width() - 20, 42);
    QMouseEvent release(QEvent::MouseButtonRelease, inOk, control->mapToGlobal(inOk), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(control, &release);

    EXPECT_FALSE(control->isVisible());
    QList<QByteArray> sent = card.Commands();
    // The GETTIME probe is ignored, which leaves exactly one SETBRIGHT command.
    sent.removeAll(QByteArray("GETTIME"));
    EXPECT_EQ(sent, QList<QByteArray>{QByteArray("SETBRIGHT 7")});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("亮度调节成功！"));
    // After the release the slider is hidden, the success message is shown, and Position keeps the
    // confirmed level 7.
    EXPECT_EQ(slider.Position(), 7) << "the level stays for the network command";

    slider.ShowAt(300);
    // A second ShowAt reuses the same control and sets its value back to 0.
    EXPECT_EQ(slider.Slider(), control) << "made once, placed again";
    EXPECT_EQ(control->value(), 0);
}

} // namespace
