// Reads any bytes as the record of a dial, countdown or temperature area in a project
// file: the first byte picks the kind (its value modulo 3: dial, countdown,
// temperature), the rest is the record. A record that reads is drawn on the canvas,
// compiled for both screen orientations in two colours, stored again, and what is
// stored must read to the same bytes.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>

#include "canvas/korvaview.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "fuzzsupport.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/ledview.h"

namespace {

korva::CKORVAView* view = nullptr;
korva::CLEDView* program = nullptr;

template <typename T>
QByteArray Store(T& area)
{
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    korva::Archive ar(&sink, korva::Archive::Mode::Store);
    area.Serialize(ar);
    ar.Close();
    return out;
}

template <typename T>
bool Load(T& area, QByteArray bytes)
{
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    try {
        korva::Archive ar(&source, korva::Archive::Mode::Load, QStringLiteral("fuzz.ZQ"));
        area.Serialize(ar);
        return true;
    } catch (const korva::ArchiveException&) {
        return false;
    }
}

bool Fits(std::int64_t v, std::int64_t most)
{
    return v >= -most && v <= most;
}

// Sizes a sign could have: a dial of thousands of pixels is compiled correctly, only
// too slowly for a fuzzing run (sixty frames a hand).
bool DrawableBox(const korva::CControlWindow& area, std::int64_t most)
{
    return Fits(area.Width, most) && Fits(area.Height, most) && Fits(area.BorderWidth, 256)
           && Fits(area.ProgramPos.x(), 4096) && Fits(area.ProgramPos.y(), 4096);
}

bool Drawable(const korva::CDialCrol& d)
{
    return DrawableBox(d, 160) && d.Text.size() <= 256 && Fits(d.TextHeight, 128);
}

bool Drawable(const korva::CCipherTimeCrol& c)
{
    return DrawableBox(c, 2048) && c.Text.size() <= 256 && Fits(c.CharHeight, 128) && Fits(c.CharWidth, 128)
           && Fits(c.DigitHeight, 128);
}

bool Drawable(const korva::CZqCrol& t)
{
    return DrawableBox(t, 2048) && t.Text.size() <= 256 && Fits(t.TextHeight, 128) && Fits(t.TextWidth, 128)
           && Fits(t.DigitHeight, 128);
}

template <typename T>
void Run(const QByteArray& record)
{
    T area;
    if (!Load(area, record))
        return;
    const QByteArray stored = Store(area);
    T again;
    if (!Load(again, stored) || Store(again) != stored)
        std::abort();

    if (!Drawable(area))
        return;
    area.ViewWindow = view;
    area.SetProgram(program);
    area.Draw();
    for (int ledType : {korva::PosterLed, korva::BarLed}) {
        view->LedParameters.LedType = ledType;
        QString error;
        if (area.Compile(&error)) {
            for (const korva::TextWndPro& piece : area.Pieces)
                if (piece.Length < 0 || (piece.Buffer && std::size_t(piece.Length) > piece.Buffer->size())
                    || (!piece.Buffer && piece.Length != 0))
                    std::abort();
        } else if (error.isEmpty() || !area.Pieces.Empty()) {
            std::abort(); // a failure is told, and leaves nothing for the card
        }
    }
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
    if (size == 0)
        return 0;
    const QByteArray record(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        Run<korva::CDialCrol>(record);
        break;
    case 1:
        Run<korva::CCipherTimeCrol>(record);
        break;
    default:
        Run<korva::CZqCrol>(record);
        break;
    }
    return 0;
}
