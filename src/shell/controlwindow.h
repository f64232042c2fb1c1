#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPoint>
#include <QString>

#include "platform/bitmap.h"
#include "platform/costbudget.h"
#include "platform/messages.h"
#include "shell/framepicture.h"

namespace korva {

class Archive;
class CLEDView;
class Painter;

// Base of every area of a program: position and size, key and name, the owning
// program, the size bookkeeping, the border settings and the state of a mouse
// move or resize. Content kinds derive from it and override Draw, PlayPreview and
// RebuildPages; each kind's Serialize writes this base record first.
class CControlWindow {
public:
    CControlWindow() = default;
    virtual ~CControlWindow() = default;
    CControlWindow(const CControlWindow&) = default;
    CControlWindow& operator=(const CControlWindow&) = default;

    virtual void Draw() {}
    // Whether Draw covers the whole inner box as the area stands (the canvas need not
    // clear it first).
    virtual bool DrawCoversBox() const { return false; }
    virtual void PlayPreview() {}
    virtual void RebuildPages() {}
    // Lets go of the pages and drawings it holds (an area left out of an open, a
    // project set aside); the next rebuild or Draw makes them again.
    virtual void ReleasePages() {}
    // The same for a project set aside while another is opened over it: what comes
    // back only from its memory (pages edited since the last save) may wait out of
    // memory instead, to come back whole if the open does not end well.
    virtual void SetPagesAside() { ReleasePages(); }
    // Draws the pages an open read and left undrawn until the area was known to fit
    // (nothing for a kind whose record holds no pages).
    virtual void DrawStoredPages() {}
    // The slow part of the area's first drawing after an open (pages the open read, a
    // large picture written for the first time), made on another thread while the
    // windows keep answering and the canvas draws nothing of the project: it reads the
    // record, touches nothing else, and returns what takes the result into the area on
    // the UI thread (empty: nothing to take). A drawing made from it is the one Draw
    // would make.
    virtual std::function<void()> PrepareDrawing() { return {}; }
    // The same for a pane change's candidate, whose record the area takes by
    // assignment: only what the assignment carries is made (the canvas drawing's
    // memory stays the area's own), so the area's next Draw draws nothing its new
    // look needs. Run by other work; the result is taken on that work too.
    virtual std::function<void()> PrepareLook() { return {}; }
    // Whether PrepareLook may make anything: an edit with nothing else to make hands
    // no work over for a kind that never does.
    virtual bool PreparesLook() const { return false; }
    // Whether the pages come back by drawing alone (an animation decodes its frames
    // when drawn): a project brought back need not make them first.
    virtual bool PagesFollowDrawing() const { return false; }
    // What the area's last rebuild found that its user should hear of (a damaged
    // file, a decode cut short), once; empty when nothing waits.
    virtual QString TakeNote() { return {}; }

    // The base record, in the archive's direction.
    void Serialize(Archive& ar);

    // Attaches the area to a program and places it by the program's origin.
    void SetProgram(CLEDView* program);
    CControlWindow* UpdatePosition();

    // The kind word of the key, with its comma ("Caption,"); empty without a comma.
    QString KindWord() const;

    // Border: rebuild the steps from the border settings and Width x Height; draw
    // step s's bands at ScreenPos less the scroll; pack the steps into BorderData
    // (false when the data would be too large to hold, BorderData then empty).
    void BuildFrameBitmaps();
    void DrawFrameStep(int step, Painter& dc, QPoint scroll = QPoint()) const;
    bool CompileFrame();
    int FrameStepCount() const;
    // The current steps, for drawing them away from the owner.
    std::shared_ptr<const FrameSteps> CurrentFrameSteps() const;
    // What the border's pictures take, from the border settings and the size alone.
    void BorderCost(CostParts& parts) const;
    // BorderWidth as BuildFrameBitmaps will set it, from the same record alone (left
    // as it is where no steps would be built): an edit's candidate is counted with
    // the border it will have.
    void SetBorderWidthAsBuilt();
    // Lets go of the border's pictures (an area left out of what the budget holds).
    void ReleaseFrameBitmaps();

    QString ProgramKey;
    QPoint ScreenPos;
    QPoint ProgramPos;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    QPoint SparePoint1;
    QString Key;
    QString Name;
    QString SpareText1;
    std::int32_t SpareValue1 = 0;
    QString MouseMode = QStringLiteral("Move");
    CLEDView* ProgramRef = nullptr;
    MessageTarget* ViewWindow = nullptr;
    std::int32_t SpareValue2 = 10;
    std::int32_t DataSize = 0;
    std::int32_t ReportedSize = 0;
    QPoint ResizeAnchor;
    QPoint SparePoint2;
    QPoint SparePoint3;
    QString SpareText2 = QStringLiteral("NULL");
    bool Resizing = false;
    CLEDView* Program = nullptr;
    std::vector<std::uint8_t> BorderData;
    std::int32_t BorderDataSize = 0;
    bool BorderOn = false;
    std::int32_t BorderWidth = 1;
    QString BorderPicturePath = QStringLiteral("无");
    QString BorderPictureName = QStringLiteral("无");
    std::int32_t BorderSpeed = 1;
    std::int32_t BorderColour = 255;
    std::int32_t BorderEffect = 1;
    QString BorderColourClass = QStringLiteral("one_color");
    // One entry per border step, all sharing the border picture: steps are computed
    // from it when drawn or packed (DrawFrameStep, CompileFrame), never held whole.
    std::vector<std::shared_ptr<Bitmap>> BorderSteps;
    QString OwnerKey = QStringLiteral("NULL");
    QPoint MoveAnchor;
    QPoint SparePoint4;
    bool Moving = false;
    // Left out when the project was opened: what it declares passes what the project
    // may hold. It keeps its record (saved as it was) but holds and draws nothing
    // until an edit makes it fit.
    bool CostLeftOut = false;

private:
    FrameStepsSlot frameSteps_;
};

} // namespace korva
