#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>

namespace korva {

class CControlWindow;
class OpenProgressScope;

// What an open hands down to the readers of its records, through the archive they
// read from: where the open shows its progress, and the area whose stored pages are
// being read. An archive without one (a record read alone, a copy in memory) shows
// nothing, and its pages are drawn as they are read.
struct LoadContext {
    LoadContext() = default;
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    OpenProgressScope* Progress = nullptr;
    // Told now and then as the archive reads on (every ReadTold bytes), within a record
    // too: a record that is most of a file (a large table) shows the open going on.
    std::function<void()> ReadOn;
    static constexpr qint64 ReadTold = qint64(256) << 10;
    // Stored pages may not be larger than this area (none: any size up to the limit).
    const CControlWindow* PageOwner = nullptr;

    // Large stored images the records' reader passes over, read from the file once
    // the records are read, by other work than the window's: each fills its cell, then
    // what waits for them runs.
    struct PassedBytes {
        QByteArray Bytes;
        std::shared_ptr<const void> Owner; // what keeps Bytes' memory (a mapping)
    };
    struct Passed {
        qint64 Offset = 0;
        qint64 Size = 0;
        std::shared_ptr<PassedBytes> Cell;
    };
    // Only an open that reads them afterwards (ReadPassedImages) lets them be passed.
    bool PassLargeImages = false;
    std::vector<Passed> PassedImages;
    std::vector<std::function<void()>> AfterPassedRead;
};

} // namespace korva
