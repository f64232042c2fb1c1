#pragma once

// What the fuzz targets of the clock kinds share: a view of one program on a
// two-colour screen, a record read and stored again, and the area drawn and compiled
// for both screen orientations.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "canvas/korvaview.h"
#include "content/clock/clockpieces.h"
#include "content/textkindtestkit.h"
#include "fuzzsupport.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "shell/ledview.h"
#include "support/scripteddialogs.h"

namespace korva::clockfuzz {

inline CKORVAView* view = nullptr;
inline CLEDView* program = nullptr;

// The view every input draws in: 256 x 128, two colours, one program.
inline void StartView(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    static ScriptedDialogs dialogs;
    view = new CKORVAView(&dialogs, nullptr);
    view->SetProgramFolder(fuzz::ProgramFolder());
    view->WindowSize = QSize(320, 200);
    view->LedParameters.LedWidth = 256;
    view->LedParameters.LedHeight = 128;
    view->LedParameters.Color = TwoColor;
    view->OnAddProgram();
    program = view->ProgramArray.At(0);
}

using testkit::Store;

// False when the bytes are no record of the kind.
template <typename T>
bool Load(T& area, const QByteArray& bytes)
{
    try {
        testkit::Load(area, bytes);
    } catch (const ArchiveException&) {
        return false;
    }
    return true;
}

// A record that reads is stored, and what is stored reads back to the same bytes.
template <typename T>
bool ReadsAndStoresAgain(T& area, const QByteArray& record)
{
    if (!Load(area, record))
        return false;
    const QByteArray stored = Store(area);
    T again;
    if (!Load(again, stored) || Store(again) != stored)
        std::abort();
    return true;
}

inline bool Fits(std::int64_t v, std::int64_t most)
{
    return v >= -most && v <= most;
}

// Draws the area in the view and compiles it for both orientations: a compile that
// succeeds leaves pieces whose lengths fit their data (every piece has data when
// dataInEveryPiece), one that fails says why and leaves nothing for the card.
template <typename T>
void DrawAndCompile(T& area, bool dataInEveryPiece)
{
    area.ViewWindow = view;
    area.SetProgram(program);
    area.Draw();
    for (int ledType : {PosterLed, BarLed}) {
        view->LedParameters.LedType = ledType;
        QString error;
        if (area.Compile(&error)) {
            for (const TextWndPro& piece : area.Pieces) {
                const bool fits = piece.Buffer ? piece.Length >= 0 && std::size_t(piece.Length) <= piece.Buffer->size()
                                               : piece.Length == 0 && !dataInEveryPiece;
                if (!fits)
                    std::abort();
            }
        } else if (error.isEmpty() || !area.Pieces.Empty()) {
            std::abort();
        }
    }
}

} // namespace korva::clockfuzz
