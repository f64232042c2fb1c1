// Opens the main window with a canvas holding a program and several areas, and
// saves pictures of it, so the canvas can be looked at under a virtual X server:
//   canvas_shots <config folder> <output folder>
// writes <output>/canvas_surface.png (the view's drawing) and canvas_window.png
// (the main window as shown), then saves the project, opens it again and writes
// canvas_opened.png (the main window right after the open), then quits.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/canvasedit.h"
#include "canvas/ui/canvaswidget.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "content/text/movingcrol.h"
#include "platform/painter.h"
#include "shell/ledview.h"
#include "shell/records.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"

namespace {

using namespace korva;

// Stands in for a content kind: its name in red, as a text area would show it.
struct NamedArea : CControlWindow {
    void Draw() override
    {
        if (!Program || !Program->View)
            return;
        Painter dc(Program->View->CanvasSurface());
        Font font;
        font.face = QStringLiteral("宋体");
        font.height = 16;
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(LedRed);
        Rect r{ScreenPos.x(), ScreenPos.y(), ScreenPos.x() + Width, ScreenPos.y() + Height};
        dc.DrawText(Name, r, dt::Center | dt::VCenter | dt::SingleLine);
    }
};

AreaKind Named(int nameSlot, int w, int h)
{
    AreaKind ops{};
    ops.create = [] { return std::unique_ptr<CControlWindow>(new NamedArea()); };
    ops.addNameSlot = nameSlot;
    ops.addWidth = w;
    ops.addHeight = h;
    return ops;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            CopyFolder(info.filePath(), to + QLatin1Char('/') + info.fileName());
        else
            QFile::copy(info.filePath(), to + QLatin1Char('/') + info.fileName());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString config = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir folder;
    CopyFolder(config, folder.filePath(QStringLiteral("config")));

    CKORVAApp korva;
    CKORVAApp::Options options;
    options.systemLocale = QLocale(QLocale::Chinese, QLocale::China);
    options.programFolder = folder.path();
    if (!korva.InitInstance(options))
        return 1;
    CKORVAView* view = korva.View();
    view->QuitApplication = [] { QApplication::quit(); };

    QTimer::singleShot(600, [&] {
        view->LedParameters.LedWidth = 256;
        view->LedParameters.LedHeight = 128;
        // The program's border from a shipped picture.
        CLEDView* program = view->CurrentProgram();
        program->BorderOn = true;
        program->BorderColourClass = QStringLiteral("one_color");
        program->BorderPicturePath = folder.filePath(QStringLiteral("config/frame/one_color/3.bmp"));
        program->BorderColour = LedGreen;
        program->BuildFrameBitmaps();
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("3.bmp");
        notice.OwnerKey = program->Key;
        notice.OwnerName = program->Name;
        notice.ProgramKey = program->Key;
        sendMessage(view, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));

        view->CaretX = 8;
        view->CaretY = 8;
        // The text kinds through their menu commands; a stand-in where one is not built.
        const std::pair<int, int> texts[] = {{32873, KindStaticText}, {32874, KindCaption}, {32875, KindMoving}};
        for (const auto& [command, kind] : texts) {
            const AreaKind* ops = AreaKindOf(kind);
            if (ops && ops->addNameSlot)
                view->OnEditCommand(command);
            else
                view->AddArea(kind, Named(474, 96, 24));
        }
        // The multi-line text with lines of its own.
        if (auto* moving = dynamic_cast<CMovingCrol*>(view->AreaSlot(KindMoving).At(0))) {
            moving->Text = QStringLiteral("多行文本\r\nLine 2");
            moving->RebuildPages();
        }
        view->CaretX = 128;
        view->CaretY = 8;
        view->AddArea(KindDate, Named(483, 112, 32));
        view->CaretX = 136;
        view->CaretY = 48;
        CControlWindow* last = view->AddArea(KindTemperature, Named(486, 96, 32));
        // The second area selected, as a click would leave it.
        view->RepaintCanvasNow();
        if (last)
            Select(*last);
        view->PresentCanvas();
    });
    QTimer::singleShot(1500, [&] {
        qInfo("canvas %dx%d, surface %dx%d", korva.Canvas()->width(), korva.Canvas()->height(), view->Surface.Width(),
              view->Surface.Height());
        QDir().mkpath(out);
        view->Surface.Image().save(out + QStringLiteral("/canvas_surface.png"));
        korva.Frame()->grab().save(out + QStringLiteral("/canvas_window.png"));
    });
    QTimer::singleShot(1700, [&] {
        // Stand-ins have no record in a project file: they stay out of it.
        QStringList standIns;
        for (int kind = KindStaticText; kind < KindFrameManage; ++kind)
            if (!AreaKindOf(kind))
                for (const auto& area : view->AreaSlot(kind).Array)
                    standIns.append(area->Key);
        for (const QString& key : standIns)
            view->DeleteArea(key);
        const QString path = folder.filePath(QStringLiteral("shown.ZQ"));
        if (view->SaveProjectTo(path))
            view->OpenProjectFrom(path);
    });
    // The save's message box is answered as a user would.
    QTimer::singleShot(2000, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    QTimer::singleShot(2500, [&] {
        qInfo("after the open the window is titled \"%s\"", qUtf8Printable(korva.Frame()->windowTitle()));
        korva.Frame()->grab().save(out + QStringLiteral("/canvas_opened.png"));
    });
    QTimer::singleShot(4000, [] { QApplication::quit(); });
    return app.exec();
}
