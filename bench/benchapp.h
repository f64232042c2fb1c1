#pragma once

#include <QApplication>
#include <QStandardPaths>

// A widgets application for a benchmark that needs one, made once, offscreen unless
// a platform is chosen; `name` must outlive it.
inline void EnsureBenchApp(char* name)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
}
