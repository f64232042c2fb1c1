#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "platform/costbudget.h"
#include "platform/bitmap.h"
#include "platform/messages.h"
#include "platform/oledatetime.h"
#include "shell/framepicture.h"

namespace korva {

class Archive;
class AreaHost;
class Painter;

// Play-mode bits of a program.
constexpr std::int32_t PlayFixedLength = 1;
constexpr std::int32_t PlayTimeRange = 2;
constexpr std::int32_t PlayWeekdays = 4;
constexpr std::int32_t PlayDateRange = 8;
constexpr std::int32_t PlaySequential = 16;

constexpr int MaxWindowsPerProgram = 8;

// One program of the project's play list: its place on the canvas, key and name,
// play schedule, window list (keys of its areas and border items) and border.
class CLEDView {
public:
    CLEDView() = default;
    explicit CLEDView(AreaHost* view) : View(view) {}
    virtual ~CLEDView() = default;
    CLEDView(const CLEDView&) = default;
    CLEDView& operator=(const CLEDView&) = default;

    // The program record. fileVersion is the project file's version number; below
    // 280 the main-window key is absent on reading. A window list longer than a
    // program can hold is refused as a damaged file.
    void Serialize(Archive& ar, int fileVersion = 3040);

    // Border over the whole screen (the view's screen size) at Origin: rebuild the
    // steps, draw step s less the scroll, pack the steps into BorderData (false when
    // the data would be too large to hold, BorderData then empty).
    void BuildFrameBitmaps();
    // The steps another copy of the program built, and the width they gave it.
    void TakeFrameSteps(const CLEDView& built);
    void DrawFrameStep(int step, Painter& dc, QPoint scroll = QPoint()) const;
    bool CompileFrame();
    int FrameStepCount() const;
    std::shared_ptr<const FrameSteps> CurrentFrameSteps() const;
    // What the border's pictures take on the view's screen, from the border settings.
    void BorderCost(CostParts& parts) const;

    // The view that shows the program, through what areas ask of it.
    AreaHost* View = nullptr;
    QPoint Origin;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    QString Key = QStringLiteral("LEDVIEW");
    QString MainWindowKey;
    QString KindWord = QStringLiteral("LED");
    std::int32_t ProgramSpare1 = 0;
    QString Name;
    MessageTarget* ViewWindow = nullptr;
    bool ShowGrid = true;
    std::int32_t PlayMode = PlaySequential;
    OleDateTime StartTime = OleDateTime::CurrentTimeOfDay();
    OleDateTime EndTime = OleDateTime::CurrentTimeOfDay();
    OleDateTime StartDate = OleDateTime::Today();
    OleDateTime EndDate = OleDateTime::Today();
    std::int32_t Weekdays = 1;
    std::int32_t FixedLength = 300;
    bool ProgramSpareFlag = true;
    std::int32_t ProgramSpare2 = 0;
    QPoint ProgramSparePoint;
    std::int32_t WindowCount = 0; // follows WindowKeys
    QStringList WindowKeys;
    // No room for another window: the list (or a count that says more) is full.
    bool WindowListFull() const
    {
        return WindowCount >= MaxWindowsPerProgram || WindowKeys.size() >= MaxWindowsPerProgram;
    }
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
    // One entry per border step, all sharing the border picture (see CControlWindow).
    std::vector<std::shared_ptr<Bitmap>> BorderSteps;
    // Left out of the open as an area can be: the border keeps its record but holds
    // and counts nothing until there is room for it. Not in the file.
    bool BorderLeftOut = false;
    std::int32_t DataSize = 0;
    QPoint DragAnchor;
    bool Dragging = false;

private:
    FrameStepsSlot frameSteps_;
};

} // namespace korva
