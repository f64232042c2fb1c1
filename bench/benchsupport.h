#pragma once
// What every benchmark program needs before it draws.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/qtthreads.h"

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
    // Qt's drawing threads as the programs make them at their start.
    StartQtThreads();
}

// A "key:" line of /proc/self/status in KiB ("VmRSS:" resident now, "VmHWM:" the
// peak); -1 when it is not there.
inline long StatusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0)
            return std::stol(line.substr(n));
    return -1;
}

// Starts the peak resident set over again at what is resident now.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A rich-text file of `words` words in one red paragraph, as the editors save it.
inline QByteArray WordsRtf(int words)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Unifont;}}\r\n"
                     "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs32 ";
    for (int i = 0; i < words; ++i)
        out += "word" + QByteArray::number(i) + ' ';
    return out + "\\par\r\n}\r\n";
}

} // namespace korva::bench
