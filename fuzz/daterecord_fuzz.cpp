// Reads any bytes as the record of a date and time area in a project file. A record
// that reads is drawn on the canvas, compiled for both screen orientations in two
// colours, stored again, and what is stored must read to the same bytes.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>

#include "canvas/korvaview.h"
#include "content/clock/datecrol.h"
#include "fuzzsupport.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/ledview.h"

namespace {

korva::CKORVAView* view = nullptr;
korva::CLEDView* program = nullptr;

QByteArray Store(korva::CDateCrol& date)
{
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    korva::Archive ar(&sink, korva::Archive::Mode::Store);
    date.Serialize(ar);
    ar.Close();
    return out;
}

bool Load(korva::CDateCrol& date, QByteArray bytes)
{
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    try {
        korva::Archive ar(&source, korva::Archive::Mode::Load, QStringLiteral("fuzz.ZQ"));
        date.Serialize(ar);
        return true;
    } catch (const korva::ArchiveException&) {
        return false;
    }
}

// Sizes a sign could have: drawing a glyph of a thousand pixels a hundred times is
// correct, only too slow for a fuzzing run.
bool DrawableSizes(const korva::CDateCrol& date)
{
    const auto fits = [](std::int32_t v, std::int32_t most) { return v >= -most && v <= most; };
    for (std::int32_t h : {date.CharHeight, date.CharWidth, date.DateHeight, date.WeekdayHeight, date.TimeHeight,
                           date.LunarHeight})
        if (!fits(h, 128))
            return false;
    return fits(date.Width, 2048) && fits(date.Height, 2048) && fits(date.BorderWidth, 256)
           && fits(date.ProgramPos.x(), 4096) && fits(date.ProgramPos.y(), 4096) && date.Text.size() <= 256;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    static korva::ScriptedDialogs dialogs;
    view = new korva::CKORVAView(&dialogs, nullptr);
    view->SetProgramFolder(korva::fuzz::ProgramFolder());
    view->WindowSize = QSize(320, 200);
    view->LedParameters.LedWidth = 256;
    view->LedParameters.LedHeight = 128;
    view->LedParameters.Color = korva::TwoColor;
    view->OnAddProgram();
    program = view->ProgramArray.At(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korva::CDateCrol date;
    if (!Load(date, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    const QByteArray stored = Store(date);
    korva::CDateCrol again;
    if (!Load(again, stored) || Store(again) != stored)
        std::abort();

    if (!DrawableSizes(date))
        return 0;
    date.ViewWindow = view;
    date.SetProgram(program);
    date.Draw();
    for (int ledType : {korva::PosterLed, korva::BarLed}) {
        view->LedParameters.LedType = ledType;
        QString error;
        if (date.Compile(&error)) {
            for (const korva::TextWndPro& piece : date.Pieces)
                if (!piece.Buffer || piece.Length < 0 || std::size_t(piece.Length) > piece.Buffer->size())
                    std::abort();
        } else if (error.isEmpty() || !date.Pieces.Empty()) {
            std::abort(); // a failure is told, and leaves nothing for the card
        }
    }
    return 0;
}
