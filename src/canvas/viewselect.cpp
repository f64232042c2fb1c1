// Selections from the program tree, the main-window choice and the grid switch.
#include <utility>

#include "canvas/canvasedit.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/stallwatch.h"
#include "shell/records.h"

namespace korva {

// The caret's place inside a program: its origin when the border is off, else moved down by the
// border width and right by the border width rounded up to a whole multiple of 8. A width of 5
// gives 8 across and 5 down; a width of 16 gives 16 across and 16 down.
QPoint CKORVAView::ProgramInnerCorner(const CLEDView& program) const
{
    if (!program.BorderOn)
        return program.Origin;
    const long long b = program.BorderWidth;
    const long long c = b / 8 + (b % 8 != 0 ? 1 : 0);
    return {SaturatedSum(program.Origin.x(), 8 * c), SaturatedSum(program.Origin.y(), b)};
}

// Dispatches on the record's level. A level starting with DEL goes to deletion before any painting
// is batched, "one" selects the project, "two" selects a program by its key, and "three" selects
// an area, whose program key comes in ProgramText. Any other level does nothing.
void CKORVAView::OnSelectItem(WPARAM, TREEITEM& record)
{
    if (record.Level.startsWith(QLatin1String("DEL"))) {
        OnDeleteRecord(record);
        return;
    }
    const StallLabel doing([&] { return QStringLiteral("tree selection %1").arg(record.Level); });
    PaintBatch batch(*this);
    if (record.Level == QLatin1String("one")) {
        RepaintCanvasNow();
        sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROJECT, toLParam(&LedParameters));
        return;
    }
    if (record.Level == QLatin1String("two")) {
        CurrentProgramKey = record.Key;
        // Only a change of program moves the caret; the program already selected keeps its caret
        // where it is. The loop does not stop at a match, so when keys are equal the last one is
        // selected.
        for (int i = 0; i < ProgramArray.Size(); ++i) {
            const CLEDView* program = ProgramArray.At(i);
            if (program->Key != CurrentProgramKey || i == ProgramArray.SelectedIndex)
                continue;
            ProgramArray.SelectedIndex = i;
            const QPoint corner = ProgramInnerCorner(*program);
            CaretX = corner.x();
            CaretY = corner.y();
            ShowCaret();
        }
        RepaintCanvasNow();
        // The pane gets the real program, found by key; a record of a program that
        // is gone shows nothing.
        if (CLEDView* program = FindProgram(record.Key))
            sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
        return;
    }
    if (record.Level == QLatin1String("three")) {
        CurrentProgramKey = record.ProgramText;
        // When the area's program is not the selected one, it becomes selected. The frame's tree
        // is then told to select the program and then the area, so both follow the canvas. Only
        // the first match is taken.
        for (int i = 0; i < ProgramArray.Size(); ++i) {
            const CLEDView* program = ProgramArray.At(i);
            if (program->Key != CurrentProgramKey || i == ProgramArray.SelectedIndex)
                continue;
            ProgramArray.SelectedIndex = i;
            TREEITEM programItem;
            programItem.Level = QStringLiteral("two");
            programItem.Text = program->Name;
            programItem.Key = program->Key;
            sendMessage(MainFrame, UM_SELECTTREEITEM, 0, toLParam(&programItem));
            TREEITEM areaItem;
            areaItem.Level = QStringLiteral("three");
            areaItem.Text = record.Text;
            areaItem.Key = record.Key;
            sendMessage(MainFrame, UM_SELECTTREEITEM, 0, toLParam(&areaItem));
            // The sends may have changed the programs.
            if (const CLEDView* now = ProgramArray.At(i)) {
                const QPoint corner = ProgramInnerCorner(*now);
                CaretX = corner.x();
                CaretY = corner.y();
                ShowCaret();
            }
            break;
        }
        {
            // The area chosen is drawn once, framed on top, not once more beneath.
            const CControlWindow* chosen = FindArea(record.Key);
            // framedNext_ names the chosen area only for this repaint, and is empty when the area
            // is gone. Its earlier value is put back afterwards.
            const QString framed = std::exchange(framedNext_, chosen ? chosen->Key : QString());
            RepaintCanvasNow();
            framedNext_ = framed;
        }
        // Looked up again after the repaint and the sends; an area that is no longer found is not
        // selected.
        CControlWindow* area = FindArea(record.Key);
        if (!area)
            return;
        Select(*area);
        PreviousAreaKey = record.Key;
        RefreshPane(*area);
    }
}

void CKORVAView::OnMainWindow(const TREEITEM& record)
{
    // A border item never becomes a program's main window.
    const AreaKind* kind = AreaKindOf(KindOfKey(record.Key));
    // Nothing changes when the key's kind is unknown or the area no longer exists.
    if (!kind || (kind->flags & AreaKind::BorderItem) || !FindArea(record.Key))
        return;
    CurrentProgramKey = record.ProgramText;
    for (const auto& program : ProgramArray.Array) {
        if (program->Key != CurrentProgramKey)
            continue;
        // The frame gets the old main-window key before it is replaced. The project counts as
        // changed only when the key really differs.
        TREEITEM previous;
        previous.MainWindowKey = program->MainWindowKey;
        sendMessage(MainFrame, UM_MAINWINDOW, 0, toLParam(&previous));
        if (program->MainWindowKey != record.Key)
            Modified = true;
        program->MainWindowKey = record.Key;
    }
}

void CKORVAView::OnShowGrid(LPARAM on)
{
    PaintBatch batch(*this);
    // The project file keeps the grid switch.
    if (GridOn != (on != 0))
        Modified = true;
    GridOn = on != 0;
    RepaintCanvasNow();
}

} // namespace korva
