#pragma once

// An animation area driven the ways the program drives it: a GIF file chosen in the
// pane as the view takes the choice, and what one preview pass shows.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "content/areakind.h"
#include "content/picture/flashcrol.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "effects/previewplayer.h"
#include "platform/bitmap.h"

namespace korva::flashkit {

// The pane's code for a chosen file.
constexpr int FileChosenCode = 2530;

// Writes the bytes to the file (false when it cannot).
inline bool WriteGifFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The pane's file choice as the view takes it: the kind's change on the record, what
// the record must hold made for it (a long decode waiting with the windows
// answering), then the pane's steps, which tell the user what the choice found.
inline void ChooseGifFile(CFlashCrol& area, const QString& path)
{
    const AreaKind& kind = *AreaKindOf(KindFlash);
    CFlashCrol copy(area);
    copy.FileName = path;
    kind.paneChange(area, copy, FileChosenCode);
    kind.prepare(area);
    kind.paneSteps(area, FileChosenCode);
}

// The same for bytes, written first to a file of a folder the tests share.
inline QString ChooseGif(CFlashCrol& area, const QByteArray& bytes)
{
    static QTemporaryDir folder;
    static std::atomic<int> made{0};
    const QString path = QDir(folder.path()).filePath(QStringLiteral("chosen%1.gif").arg(made++));
    if (!WriteGifFile(path, bytes))
        return {};
    ChooseGifFile(area, path);
    return path;
}

// What one preview pass of the area shows, picture by picture, on a clock that only
// counts: black and each used frame over the last (one black picture with no frames).
inline std::vector<Bitmap> PreviewPictures(CFlashCrol& area)
{
    struct Clock : EffectClock {
        void Sleep(int) override {}
        std::int64_t CurrentSeconds() override { return 0; }
    } clock;
    struct Sink : FrameSink {
        std::vector<Bitmap> pictures;
        void Present(const Bitmap& frame, const QRect&) override
        {
            Bitmap copy;
            copy.Image() = frame.Image().copy();
            pictures.push_back(std::move(copy));
        }
    } sink;
    std::atomic<bool> running{true};
    PreviewPlayer player;
    player.Sink = &sink;
    player.Clock = &clock;
    player.Running = &running;
    const PreviewPlayerScope scope(player);
    area.Draw();
    area.PlayPreview();
    return std::move(sink.pictures);
}

} // namespace korva::flashkit
