// Reads any bytes as the two settings files beside the program: LEDCONFIG.ini up to
// the first "\n====\n", NETCONFIG.ini after it. The view starts from them as the
// program does (screen, language, first program drawn); then the settings are written
// and read back, and a second write must give the bytes of the first.
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "canvas/korvaview.h"
#include "fuzzsupport.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace {

QTemporaryDir* folder = nullptr;

QString ConfigFile(const char* name)
{
    return folder->path() + QStringLiteral("/config/") + QLatin1String(name);
}

void Write(const char* name, const QByteArray& bytes)
{
    QFile f(ConfigFile(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        __builtin_trap(); // the fuzzing machine, not the input
}

QByteArray Read(const char* name)
{
    QFile f(ConfigFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    // A program folder of its own with the shipped language files, so a language
    // named in LEDCONFIG.ini can be read.
    folder = new QTemporaryDir;
    QDir root(folder->path());
    root.mkpath(QStringLiteral("config/language"));
    const QDir shipped(korva::fuzz::ProgramFolder() + QStringLiteral("/config/language"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.inf")}, QDir::Files))
        QFile::copy(shipped.filePath(name), root.filePath(QStringLiteral("config/language/") + name));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\n====\n");
    Write("LEDCONFIG.ini", split < 0 ? input : input.left(split));
    Write("NETCONFIG.ini", split < 0 ? QByteArray() : input.mid(split + 6));

    korva::UiTexts().SetCurrentLanguageIndex(0);
    korva::UiTexts().SetBuiltinTexts();
    static korva::ScriptedDialogs dialogs;
    dialogs.shown.clear();
    {
        korva::CKORVAView view(&dialogs, nullptr);
        view.SetProgramFolder(folder->path());
        view.WindowSize = QSize(320, 200);
        // The screen value rule keeps every screen drawable, whatever the file says.
        view.ReadWriteLedConfig("r");
        if (!korva::fuzz::PaintableScreen(view))
            __builtin_trap();
        view.OnInitialUpdate();
        view.ReadWriteLedConfig("w");
        view.ReadWriteNetConfig("w");
    }
    const QByteArray led = Read("LEDCONFIG.ini");
    const QByteArray net = Read("NETCONFIG.ini");
    {
        korva::CKORVAView view(&dialogs, nullptr);
        view.SetProgramFolder(folder->path());
        view.ReadWriteLedConfig("r");
        view.ReadWriteNetConfig("r");
        view.ReadWriteLedConfig("w");
        view.ReadWriteNetConfig("w");
    }
    if (Read("LEDCONFIG.ini") != led || Read("NETCONFIG.ini") != net)
        __builtin_trap();
    return 0;
}
