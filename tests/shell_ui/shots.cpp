// Opens the main window as the program does, in the locale given, and optionally
// pops one menu of the bar, so the window can be looked at under a virtual X server:
//   korva_ui_shots zh_TW 4     (the fifth menu, "content editing", opened)
//   korva_ui_shots en_US -1 Project,   (the project page in front)
//   korva_ui_shots en_US -1 timed      (the program page with timed play and a border)
//   korva_ui_shots zh_CN -1 clocks out.png   (the four clock kinds, the date pane in front,
//                                              the window saved to out.png)
//   korva_ui_shots en_US -1 dial out.png     (a dial area, its pane in front)
//   korva_ui_shots zh_TW -1 leftout out.png  (a project opened with many areas left
//                                             out: its message saved to out.png.box.png and
//                                             out.png.details.png, with the screen, then the window)
//   korva_ui_shots en_US -1 panes out        (an area of every kind, then each page of the
//                                             "Property" bar in front: out-<page>.png each)
//   korva_ui_shots en_US -1 caption out.png  (the caption editor of a picture-text area)
// The offscreen screen is 800 x 600; another size from a configuration file:
//   QT_QPA_PLATFORM=offscreen:configfile=screen.json, with
//   {"screens": [{"name": "s", "x": 0, "y": 0, "width": 1280, "height": 1000}]}
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "shell/controlwindow.h"
#include "platform/commandids.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/panewindow.h"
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
        } else if (page == QLatin1String("leftout")) {
            korva::CKORVAView* view = korva.View();
            korva::CLedParameterSet screen = view->LedParameters;
            screen.LedWidth = 256;
            screen.LedHeight = 128;
            view->SetLedParameters(screen);
            // One small area drawn, then large ones over it, over several programs.
            for (int i = 0; i < 30; ++i) {
                if (i > 0 && i % 6 == 0)
                    view->OnCmdMsg(korva::ID_ADD_PROGRAM);
                korva::CControlWindow* area = view->AddAreaOfKind(i % 3 == 1 ? korva::KindDial : korva::KindStaticText);
                if (!area || i % 6 == 0)
                    continue;
                area->Width = area->Height = 1024;
                area->Name += QStringLiteral("-") + QString(40, QChar(0x5B57));
            }
            // The open speaks the project's language: the locale's.
            const QString locale = QString::fromLocal8Bit(argv[1]);
            view->LanguagePath = QStringLiteral("config\\language\\") +
                                 (locale == QLatin1String("zh_TW")   ? QStringLiteral("TraditionalChinese.inf")
                                  : locale == QLatin1String("en_US") ? QStringLiteral("English.inf")
                                                                     : QStringLiteral("SimplifiedChinese.inf"));
            const QString file = output + QStringLiteral(".ZQ");
            QTimer closeSaved;
            QObject::connect(&closeSaved, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->accept();
            });
            closeSaved.start(50);
            view->SaveProjectTo(file);
            closeSaved.stop();
            korva::ProjectModel::ProjectBudgetBytes = 8 << 20;
            QTimer look;
            int step = 0;
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                QScreen* where = box->screen();
                if (step == 0) {
                    where->grabWindow(0).save(output + QStringLiteral(".box.png"));
                    for (QAbstractButton* button : box->buttons())
                        if (box->buttonRole(button) == QMessageBox::ActionRole)
                            button->click();
                    step = 1;
                } else {
                    where->grabWindow(0).save(output + QStringLiteral(".details.png"));
                    box->button(QMessageBox::Ok)->click();
                    look.stop();
                }
            });
            look.start(300);
            view->OpenProjectFrom(file);
        } else if (page == QLatin1String("caption")) {
            frame->OnCommand(korva::AreaKindOf(korva::KindPhoto)->addCommand);
            QTimer::singleShot(500, [&] {
                if (QWidget* editor = QApplication::activeModalWidget()) {
                    editor->grab().save(output);
                    QApplication::exit(0);
                }
            });
            if (auto* button = frame->PaneOf(korva::KindPhoto)->findChild<QAbstractButton*>(QStringLiteral("c1067")))
                button->click();
            return;
        } else if (page == QLatin1String("panes")) {
            korva::CKORVAView* view = korva.View();
            korva::CLedParameterSet screen = view->LedParameters;
            screen.LedWidth = 256;
            screen.LedHeight = 128;
            view->SetLedParameters(screen);
            // A message an area's start shows (a missing file) is answered.
            static QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    if (auto* dialog = qobject_cast<QDialog*>(modal))
                        dialog->reject();
            });
            answer.start(100);
            for (const korva::AreaKind* kind : korva::AreaKinds())
                view->AddAreaOfKind(kind->slot);
            korva::CCoolTabCtrl* tabs = frame->PropertyTabs;
            static int shown = 0;
            static QTimer next;
            QObject::connect(&next, &QTimer::timeout, [&, tabs] {
                if (shown > 0)
                    korva.Frame()->grab().save(output + QLatin1Char('-') +
                                               tabs->PageTitle(shown - 1).remove(QLatin1Char(',')) +
                                               QStringLiteral(".png"));
                if (shown == tabs->PageCount()) {
                    // Not quit(): the frame's close asks about the unsaved project.
                    QApplication::exit(0);
                    return;
                }
                tabs->SetActivePage(shown++);
            });
            next.start(300);
            return;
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
