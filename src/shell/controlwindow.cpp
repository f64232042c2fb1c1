#include "shell/controlwindow.h"

#include <utility>

#include "shell/areahost.h"

#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "shell/ledview.h"
#include "shell/records.h"

namespace korva {

namespace {

thread_local AreaHost* workHost = nullptr;

} // namespace

// std::exchange keeps the host that was in place and the destructor puts it back, so scopes nest
// and must end in the reverse order of their making.
WorkHostScope::WorkHostScope(AreaHost* standIn) : outer_(std::exchange(workHost, standIn)) {}

WorkHostScope::~WorkHostScope()
{
    workHost = outer_;
}

AreaHost* HostOnThisThread(AreaHost* programView)
{
    return programView && workHost ? workHost : programView;
}

bool EditWorkOnThisThread()
{
    return workHost != nullptr;
}

AreaHost* WorkHostOnThisThread()
{
    return workHost;
}

namespace {

// One field list drives both directions so the two can never drift apart.
template <typename Ar, typename W>
void SerializeBase(Ar& ar, W& w)
{
    // The order here is the order of the record in the archive.
    ar(w.ScreenPos);
    ar(w.ProgramPos);
    ar(w.Width);
    ar(w.Height);
    ar(w.SparePoint1);
    ar(w.Key);
    ar(w.Name);
    ar(w.SpareText1);
    ar(w.SpareValue1);
    ar(w.MouseMode);
    ar(w.MoveAnchor);
    ar(w.SparePoint4);
    ar(w.Moving);
    ar(w.ResizeAnchor);
    ar(w.SparePoint2);
    ar(w.SparePoint3);
    ar(w.SpareText2);
    ar(w.Resizing);
    ar(w.ProgramKey);
    ar(w.SpareValue2);
    ar(w.DataSize);
    ar(w.ReportedSize);
    ar(w.BorderOn);
    ar(w.BorderWidth);
    ar(w.BorderPicturePath);
    ar(w.BorderPictureName);
    ar(w.BorderSpeed);
    ar(w.BorderColour);
    ar(w.BorderEffect);
    ar(w.BorderColourClass);
}

} // namespace

void CControlWindow::Serialize(Archive& ar)
{
    ArchiveFields fields(ar);
    SerializeBase(fields, *this);
}

namespace {

// Positions come from project files too: a sum past the int range saturates.
QPoint AddSaturated(QPoint a, QPoint b)
{
    // Each sum is made in 64 bits and then clamped, so 2147483647 + 1 gives 2147483647 instead of
    // wrapping.
    return {SaturateToInt32(std::int64_t(a.x()) + b.x()), SaturateToInt32(std::int64_t(a.y()) + b.y())};
}

} // namespace

void CControlWindow::SetProgram(CLEDView* program)
{
    Program = program;
    ProgramRef = program;
    if (program)
        ScreenPos = AddSaturated(ProgramPos, program->Origin);
}

CControlWindow* CControlWindow::UpdatePosition()
{
    ProgramRef = Program;
    if (Program)
        ScreenPos = AddSaturated(ProgramPos, Program->Origin);
    return this;
}

QString CControlWindow::KindWord() const
{
    const qsizetype comma = Key.indexOf(QLatin1Char(','));
    // The comma is kept: "Caption,5" gives "Caption,".
    return comma < 0 ? QString() : Key.left(comma + 1);
}

FRAMENOTICE BorderOffNotice(const CControlWindow& area)
{
    FRAMENOTICE notice;
    notice.Picture = NoBorderPicture();
    notice.OwnerKey = area.Key;
    notice.Level = 1;
    notice.OwnerName = area.Name;
    notice.ProgramKey = area.ProgramKey;
    return notice;
}

} // namespace korva
