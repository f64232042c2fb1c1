// Reads any bytes as a project file. It must refuse what it cannot read with a
// message, never read outside its buffers, and leave the open project alone.
#include <cstdint>

#include <QBuffer>

#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static korva::ScriptedDialogs dialogs;
    dialogs.shown.clear();
    korva::CKORVAView view(&dialogs, nullptr);
    view.SetProgramFolder(QStringLiteral("/nonexistent-korva-fuzz"));
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    korva::Archive ar(&buffer, korva::Archive::Mode::Load, QStringLiteral("fuzz.ZQ"));
    const bool loaded = view.LoadProject(ar);
    if (!loaded && view.ProgramArray.Size() != 0)
        __builtin_trap();
    if (loaded) {
        // What was read must write again.
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        korva::Archive store(&sink, korva::Archive::Mode::Store);
        view.StoreProject(store);
        store.Close();
    }
    return 0;
}
