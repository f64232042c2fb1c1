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

// The open under way on this thread, shown through progress (none: nothing shown).
class OpenProgressScope {
public:
    OpenProgressScope(OpenProgress* progress, const Archive& ar);
    ~OpenProgressScope();
    OpenProgressScope(const OpenProgressScope&) = delete;
    OpenProgressScope& operator=(const OpenProgressScope&) = delete;

private:
    friend void OpenPulse();
    friend void OpenRebuilt(int done, int total);
    friend void OpenWait(int ms);
    void Show(int percent);

    OpenProgress* progress_;
    const Archive& ar_;
    qint64 size_;
    OpenProgressScope* outer_;
};

// Between the records of a project being opened: shows how far the reading has come
// and keeps the windows answering. Throws OpenCancelled once the user has cancelled.
void OpenPulse();
// The file has been read and `done` of `total` areas are rebuilt. Throws
// OpenCancelled once the user has cancelled.
void OpenRebuilt(int done, int total);
// The loader's pause: through the open's window when there is one, so the windows
// keep answering; otherwise a plain sleep.
void OpenWait(int ms);

} // namespace korva
