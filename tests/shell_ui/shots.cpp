// Opens the main window as the program does, in the locale given, and optionally
// pops one menu of the bar, so the window can be looked at under a virtual X server:
//   korva_ui_shots zh_TW 4     (the fifth menu, "content editing", opened)
//   korva_ui_shots en_US -1 Project,   (the project page in front)
//   korva_ui_shots en_US -1 timed      (the program page with timed play and a border)
//   korva_ui_shots zh_CN -1 clocks out.png   (the four clock kinds, the date pane in front,
//                                              the window saved to out.png)
//   korva_ui_shots en_US -1 dial out.png     (a dial area, its pane in front)
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "canvas/korvaview.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/programpro.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    korva::CKORVAApp korva;
    korva::CKORVAApp::Options options;
    if (argc > 1)
        options.systemLocale = QLocale(QString::fromLocal8Bit(argv[1]));
    if (!korva.InitInstance(options))
        return 1;
    const int menuIndex = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : -1;
    const QString page = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString output = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QTimer::singleShot(800, [&] {
        korva::CMainFrame* frame = korva.Frame();
        if (page == QLatin1String("timed")) {
            for (int id : {1302, 1023, 1024, 1154})
                if (auto* b = qobject_cast<QAbstractButton*>(frame->ProgramPane->Control(id)))
                    b->click();
        } else if (page == QLatin1String("clocks") || page == QLatin1String("dial")) {
            korva::CKORVAView* view = korva.View();
            korva::CLedParameterSet screen = view->LedParameters;
            screen.LedWidth = 256;
            screen.LedHeight = 128;
            screen.Color = korva::TwoColor;
            view->SetLedParameters(screen);
            // Dial, countdown, temperature, then the date: the last one added is shown.
            for (int command : {32773, 32880, 32879, 32878}) {
                frame->OnCommand(command);
                if (page == QLatin1String("dial"))
                    break;
            }
        } else if (!page.isEmpty()) {
            frame->PropertyTabs->SetActivePage(page);
        }
        QMenuBar* bar = korva.Frame()->menuBar();
        const QList<QAction*> items = bar->actions();
        if (menuIndex >= 0 && menuIndex < items.size() && items[menuIndex]->menu()) {
            korva.Frame()->UpdateCommandUI();
            const QRect r = bar->actionGeometry(items[menuIndex]);
            items[menuIndex]->menu()->popup(bar->mapToGlobal(r.bottomLeft()));
        }
        if (!output.isEmpty())
            QTimer::singleShot(1500, [&] {
                korva.Frame()->grab().save(output);
                QApplication::quit();
            });
    });
    return app.exec();
}
