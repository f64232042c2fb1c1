// Every command of the application, sent through the main frame as its menu and tool
// bar send it: the first window it opens, closed again at once.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "platform/commandids.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// What opened, in order: a window by its class (a dialog without a class of its own
// with its id: "QDialog#169"), a message box as "message", the brightness slider on
// the canvas by its class.
struct OpenedLog {
    std::vector<QString> opened;
};

// Message boxes go into the log and are answered from the script.
class LoggedDialogs : public ScriptedDialogs {
public:
    explicit LoggedDialogs(OpenedLog& log) : log_(log) {}
    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        log_.opened.push_back(QStringLiteral("message"));
        return ScriptedDialogs::MessageBox(text, caption, buttons, icon);
    }

private:
    OpenedLog& log_;
};

// Notes each window other than the frame as it shows, and closes it on the next turn
// of the event loop (a dialog as Cancel does).
class WindowCloser : public QObject {
public:
    WindowCloser(OpenedLog& log, QWidget* frame) : log_(log), frame_(frame) { qApp->installEventFilter(this); }
    ~WindowCloser() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !w || w == frame_ || qobject_cast<QMenu*>(w) ||
            w->inherits("QTipLabel") || !(w->isWindow() || w->inherits("korva::CMySliderCtrl")))
            return false;
        QString name = QString::fromLatin1(w->metaObject()->className());
        if (name == QLatin1String("QDialog"))
            name += QLatin1Char('#') + w->objectName();
        log_.opened.push_back(name);
        shown_.emplace_back(w);
        QTimer::singleShot(0, w, [w] {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        });
        return false;
    }

public:
    // Every window noted is closed (or gone).
    bool AllClosed() const
    {
        for (const QPointer<QWidget>& w : shown_)
            if (w && w->isVisible())
                return false;
        return true;
    }

private:
    OpenedLog& log_;
    QWidget* frame_;
    std::vector<QPointer<QWidget>> shown_;
};

TEST(AppCommands, EachOpensItsFirstWindow)
{
    ResetTexts();
    ProgramFolder folder;
    OpenedLog log;
    LoggedDialogs dialogs(log);
    CKORVAApp app;
    CKORVAApp::Options options;
    options.systemLocale = QLocale(QStringLiteral("zh_CN"));
    options.programFolder = folder.Path();
    options.dialogs = &dialogs;
    ASSERT_TRUE(app.InitInstance(options));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
    // Nothing leaves the machine: the card's address is none, and no serial port is
    // tried.
    app.View()->NetConfig.LinkIP = QStringLiteral("not an address");
    app.Transfer()->SetCandidatePorts([] { return QStringList(); });
    WindowCloser closer(log, app.Frame());

    const struct {
        int command;
        const char* name;
        const char* first;
    } cases[] = {
        {ID_APP_ABOUT, "About", "korva::CAboutDlg"},
        // A card data file is compiled after the schedule dialog; Cancel there stops it.
        {ID_SEND_SERIAL, "SendSerial", "QDialog#169"},
        {ID_SEND_SERIAL_BUTTON, "SendSerialButton", "QDialog#169"},
        // The address is checked before anything is compiled.
        {ID_SEND_NET, "SendNet", "message"},
        {ID_MAKE_UDISK, "MakeUDisk", "korva::CProgress"},
        {ID_MAKE_UDISK_BUTTON, "MakeUDiskButton", "korva::CProgress"},
        {ID_SEND_WIRELESS, "SendWireless", "QDialog#169"},
        {ID_SET_TIME_SERIAL, "SetTimeSerial", "korva::CProgress"},
        {ID_SET_TIME_NET, "SetTimeNet", "korva::CProgress"},
        {ID_BRIGHTNESS_SERIAL, "BrightnessSerial", "korva::CMySliderCtrl"},
        {ID_BRIGHTNESS_NET, "BrightnessNet", "korva::CProgress"},
        {ID_SCREEN_PARAMETERS, "ScreenParameters", "korva::CPassword"},
        {ID_NETWORK_SETTINGS, "NetworkSettings", "korva::CPassword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(app.HandlesCommand(c.command));
        log.opened.clear();
        app.Frame()->OnCommand(c.command);
        // Until what showed is closed again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.opened.empty() && closer.AllClosed(); },
                                    int(std::chrono::milliseconds(test::kPatience).count())));
        EXPECT_EQ(log.opened.front(), QLatin1String(c.first)) << log.opened.front().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ResetTexts();
}

} // namespace
