#pragma once

#include <QString>

namespace korva {

class Archive;

// What a long open shows: how far the loader has come (its steps are known: the
// file's bytes, then the areas it rebuilds), in a window that keeps the others
// painted and can stop the open.
class OpenProgress {
public:
    virtual ~OpenProgress() = default;
    virtual void Begin(const QString& fileName) = 0;
    // The share done, 0 to 100; false once the user has cancelled.
    virtual bool Report(int percent) = 0;
    // Waits ms milliseconds while the windows keep answering; false once the user has
    // cancelled.
    virtual bool Wait(int ms) = 0;
    virtual void End() = 0;
};

// Thrown through the loaders when the user cancels an open.
struct OpenCancelled {};

// An open under way, shown through progress (none: nothing shown). It hands itself
// down through the archive's load context, so the readers of the records reach it.
class OpenProgressScope {
public:
    OpenProgressScope(OpenProgress* progress, const Archive& ar);
    ~OpenProgressScope();
    OpenProgressScope(const OpenProgressScope&) = delete;
    OpenProgressScope& operator=(const OpenProgressScope&) = delete;

    // Between records: how far the reading has come. Throws OpenCancelled once the
    // user has cancelled.
    void Pulse();
    // The file has been read and `done` of `total` areas are rebuilt. Throws
    // OpenCancelled once the user has cancelled.
    void Rebuilt(int done, int total);
    // The loader's pause, with the windows answering. Throws OpenCancelled once the
    // user has cancelled.
    void Wait(int ms);

private:
    void Show(int percent);

    OpenProgress* progress_;
    const Archive& ar_;
    qint64 size_;
    OpenProgressScope* outer_ = nullptr;
};

// Between the records of a project the archive's open reads: shows how far the
// reading has come and keeps the windows answering. Throws OpenCancelled once the
// user has cancelled. Nothing outside an open.
void OpenPulse(const Archive& ar);
// The loader's pause: through the open's window when there is one, so the windows
// keep answering; otherwise a plain sleep.
void OpenWait(const Archive& ar, int ms);

} // namespace korva
