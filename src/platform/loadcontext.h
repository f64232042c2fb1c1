#pragma once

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
    // Stored pages may not be larger than this area (none: any size up to the limit).
    const CControlWindow* PageOwner = nullptr;
};

} // namespace korva
