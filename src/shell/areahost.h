#pragma once

#include <cstdint>

#include <QString>

namespace korva {

class Bitmap;
class CControlWindow;
class CLedParameterSet;
class Dialogs;

// What areas and programs ask of the view that shows them: the screen they are made
// for, the canvas they draw on, where size changes and messages go. Content code
// reaches the view only through this, so the view can change without them.
class AreaHost {
public:
    virtual ~AreaHost() = default;

    // The screen the project is made for.
    virtual const CLedParameterSet& ScreenParameters() const = 0;
    // The folder the program's config/ lies in; empty: the running program's.
    virtual const QString& ProgramFolder() const = 0;
    // Where messages to the user go; null: nowhere.
    virtual Dialogs* dialogs() const = 0;
    // The picture areas draw on, in canvas coordinates.
    virtual Bitmap& CanvasSurface() = 0;
    // An area's DataSize differs from its ReportedSize: the project, program and area
    // totals follow and the tree shows their new sizes.
    virtual void AreaSizeChanged(CControlWindow& area) = 0;
    // The final outline of a mouse resize over the area's rectangle, which also draws
    // the area again.
    virtual void DrawResizeBand(CControlWindow& area) = 0;
    // The area's pane loads the area again (the main frame is asked to select it).
    virtual void ReselectArea(CControlWindow& area) = 0;
    // The whole canvas is painted again.
    virtual void RepaintCanvas() = 0;
    // Bytes the project's budget has left for the area: what it may hold without
    // what the area holds now.
    virtual std::int64_t CostLeftFor(const CControlWindow& area) const = 0;
};

// While an edit's slow part runs on another thread, the area it works on asks what it
// asks of its view of a stand-in on that thread: the view's own state belongs to the
// window's thread, which keeps answering meanwhile.
class WorkHostScope {
public:
    explicit WorkHostScope(AreaHost* standIn);
    ~WorkHostScope();
    WorkHostScope(const WorkHostScope&) = delete;
    WorkHostScope& operator=(const WorkHostScope&) = delete;

private:
    AreaHost* outer_;
};

// The view an area of `program` asks on this thread: the stand-in in place, else the
// program's view (null outside a view).
AreaHost* HostOnThisThread(AreaHost* programView);
// Whether this thread makes an edit on a copy of an area: what the copy shares with
// the area stays the area's, kept for a cancel, until the edit is taken.
bool EditWorkOnThisThread();
// The stand-in of the edit whose work runs on this thread; null outside one.
AreaHost* WorkHostOnThisThread();

} // namespace korva
