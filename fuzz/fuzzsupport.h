// What the fuzz targets share: a GUI application on the offscreen platform (the
// painter's fonts need one) and the program folder the build puts beside them.
#pragma once

#include <cstdlib>

#include <QGuiApplication>
#include <QString>

#include "canvas/korvaview.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/painter.h"

namespace korva::fuzz {

// Makes the application once; later calls do nothing. It is taken down at exit
// before the leak check (a handler registered later runs earlier), as a program
// ends its application before it returns from main.
inline void StartApplication(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = nullptr;
    app = new QGuiApplication(*argc, *argv);
    // Qt's font caches are set up by the first text drawn; set up now, they are
    // taken down after the application, as in a program.
    Bitmap warm(64, 32, RGBColor(0, 0, 0));
    Painter dc(warm);
    for (int height : {8, 16, 24}) {
        dc.SelectFont(Font{QStringLiteral("宋体"), height});
        dc.TextOut(0, 0, u"宋A");
        dc.SelectFont(Font{QStringLiteral("Arial"), height});
        dc.TextOut(0, 0, u"A");
    }
    std::atexit([] {
        delete app;
        app = nullptr;
    });
}

// Whether the screen fits the largest canvas the view draws on.
inline bool PaintableScreen(const CKORVAView& view)
{
    const auto fits = [](int side) { return side >= 1 && side <= 4096; };
    return fits(view.LedParameters.LedWidth) && fits(view.LedParameters.LedHeight);
}

// The folder with config/ (border pictures, language files) and language/.
inline QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace korva::fuzz
