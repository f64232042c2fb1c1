// Reads any bytes as a border picture: two parameter bytes (border effect and colour
// class; area width and height), then the file. The picture is put in a class folder
// of a program folder of its own and used as the border of an area and of a program:
// steps built, drawn and packed for the card.
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "canvas/korvaview.h"
#include "fuzzsupport.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/painter.h"
#include "shell/framepicture.h"

namespace {

QTemporaryDir* folder = nullptr;
korva::CKORVAView* view = nullptr;
korva::CControlWindow* area = nullptr;

template <typename Owner>
void Exercise(Owner& owner, const QString& colourClass, int effect)
{
    owner.BorderOn = true;
    owner.BorderColourClass = colourClass;
    owner.BorderPicturePath = QStringLiteral("C:\\KORVA\\config\\frame\\%1\\f.bmp").arg(colourClass);
    owner.BorderEffect = effect;
    owner.BorderColour = 0x00FF00;
    owner.BuildFrameBitmaps();
    korva::Bitmap canvas(256, 128, korva::RGBColor(0, 0, 0));
    korva::Painter dc(canvas);
    const int steps = owner.FrameStepCount();
    for (int s : {0, 1, steps / 2, steps - 1, steps})
        owner.DrawFrameStep(s, dc);
    owner.CompileFrame();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    folder = new QTemporaryDir;
    for (const char* cls : {korva::OneColorClass, korva::MultiColorClass, korva::CustomColorClass})
        QDir(folder->path()).mkpath(QStringLiteral("config/frame/") + QLatin1String(cls));
    static korva::ScriptedDialogs dialogs;
    view = new korva::CKORVAView(&dialogs, nullptr);
    view->SetProgramFolder(folder->path());
    view->WindowSize = QSize(320, 200);
    view->LedParameters.LedWidth = 128;
    view->LedParameters.LedHeight = 64;
    view->LedParameters.Color = korva::TwoColor;
    view->OnAddProgram();
    area = view->AddAreaOfKind(korva::KindStaticText);
    if (!area)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int effect = 1 + (data[0] & 0x0F) % 6;
    const char* classes[] = {korva::OneColorClass, korva::MultiColorClass, korva::CustomColorClass};
    const QString colourClass = QLatin1String(classes[(data[0] >> 4) % 3]);
    const QString path = folder->path() + QStringLiteral("/config/frame/") + colourClass + QStringLiteral("/f.bmp");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data) + 2, qint64(size - 2));
    }
    korva::LoadFramePicture(path);
    area->Width = 8 + (data[1] & 0x0F) * 8;
    area->Height = 4 + (data[1] >> 4) * 4;
    Exercise(*area, colourClass, effect);
    Exercise(*view->ProgramArray.At(0), colourClass, effect);
    QFile::remove(path);
    return 0;
}
