#pragma once
// What every benchmark program needs before it draws.
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

namespace korva::bench {

// Glyphs and fonts need a GUI application; the offscreen platform serves without a
// display. The first call makes it, and it lives to the end of the program.
inline void EnsureGuiApp(const char* program)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray name(program);
    static char* argv[] = {name.data(), nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace korva::bench
