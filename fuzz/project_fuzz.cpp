// Reads any bytes as a project file, with the program's own folder (border pictures,
// language files) in place. A refused file must leave the open project alone; a read
// one is painted program by program, compiled for both screen orientations and
// stored again, and what is stored must read again.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <QBuffer>

#include "canvas/korvaview.h"
#include "compiler/barledlayout.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/picture/photocrol.h"
#include "fuzzsupport.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace {

bool Load(korva::CKORVAView& view, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    korva::Archive ar(&buffer, korva::Archive::Mode::Load, QStringLiteral("fuzz.ZQ"));
    return view.LoadProject(ar);
}

QByteArray Store(korva::CKORVAView& view)
{
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    korva::Archive store(&sink, korva::Archive::Mode::Store);
    view.StoreProject(store);
    store.Close();
    return out;
}

void PaintEveryProgram(korva::CKORVAView& view)
{
    for (int i = 0; i < view.ProgramArray.Size(); ++i) {
        korva::CLEDView* program = view.ProgramArray.At(i);
        view.ProgramArray.SelectedIndex = i;
        view.SelectedProgramKey = program->Key;
        view.CurrentProgramKey = program->Key;
        view.RepaintCanvasNow();
    }
}

void CompileBothOrientations(korva::CKORVAView& view)
{
    static const korva::PosterLedLayout poster;
    static const korva::BarLedLayout bar;
    korva::CardSources sources;
    const std::int32_t type = view.LedParameters.LedType;
    for (const korva::CardLayout* layout : {static_cast<const korva::CardLayout*>(&poster),
                                            static_cast<const korva::CardLayout*>(&bar)}) {
        view.LedParameters.LedType = layout->Vertical() ? korva::BarLed : korva::PosterLed;
        korva::CardDataCompiler compiler(view, *layout, sources);
        std::vector<std::uint8_t> out;
        compiler.Build(out);
    }
    view.LedParameters.LedType = type;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    // The loader's pause before each caption and text item would only slow the runs.
    korva::CPhotoCrol::SetLoadWait([](int) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static korva::ScriptedDialogs dialogs;
    dialogs.shown.clear();
    korva::UiTexts().SetCurrentLanguageIndex(0);
    korva::UiTexts().SetBuiltinTexts();
    korva::CKORVAView view(&dialogs, nullptr);
    view.SetProgramFolder(korva::fuzz::ProgramFolder());
    view.WindowSize = QSize(320, 200);
    const bool loaded = Load(view, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!loaded) {
        if (view.ProgramArray.Size() != 0)
            __builtin_trap();
        return 0;
    }
    // The screen value rule keeps every screen drawable, whatever the file says.
    if (!korva::fuzz::PaintableScreen(view))
        __builtin_trap();
    PaintEveryProgram(view);
    CompileBothOrientations(view);
    const QByteArray stored = Store(view);
    korva::CKORVAView again(&dialogs, nullptr);
    again.SetProgramFolder(korva::fuzz::ProgramFolder());
    if (!Load(again, stored)) {
        for (const auto& shown : dialogs.shown)
            std::fprintf(stderr, "stored project refused: %s\n", qPrintable(shown.text));
        __builtin_trap();
    }
    return 0;
}
