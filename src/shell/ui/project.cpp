/*
 * Builds a read-only pane of six label-and-edit rows and fills the edits from a CLedParameterSet
 * that arrives with UM_PROJECTINFO. Each widget gets the object name "c" plus its dialog id, and
 * Edit and Label find it again by that name. Label texts come from the UI text table when the pane
 * is built and again on UM_LANGUAGE, and the labels are then fitted to their texts. The play-file
 * row is taken from the PlayFile callback, or left empty when no callback is set.
 */
#include "shell/ui/project.h"

#include <QLabel>
#include <QLineEdit>

#include "shell/ledparameterset.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// One row of the pane: its label's dialog id, the text-table slot holding that label's text, and
// its edit's dialog id.
struct Row {
    int labelId;
    int slot;
    int editId;
};

constexpr Row kRows[] = {{1275, 878, 1037}, {1276, 879, 1048}, {1277, 880, 1084},
                         {1278, 881, 1164}, {1279, 882, 1165}, {1280, 883, 1166}};

} // namespace

CProject::CProject(QWidget* parent) : PaneWindow(parent)
{
    // Rows are stacked 30 pixels apart starting at y 14, so the sixth row sits at y 164.
    int y = 14;
    for (const Row& row : kRows) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("c%1").arg(row.labelId));
        label->setGeometry(16, y + 2, 96, 20);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("c%1").arg(row.editId));
        edit->setReadOnly(true);
        // Edit 1166 is the play-file row and gets 420 pixels of width; the other edits get 180.
        edit->setGeometry(114, y, row.editId == 1166 ? 420 : 180, 22);
        y += 30;
    }
    OnInitDialog();
}

QLineEdit* CProject::Edit(int id) const
{
    return findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
}

QLabel* CProject::Label(int id) const
{
    return findChild<QLabel*>(QStringLiteral("c%1").arg(id));
}

void CProject::OnInitDialog()
{
    for (const Row& row : kRows)
        if (QLabel* label = Label(row.labelId))
            label->setText(UiTexts().Text(row.slot));
    FitLabelsToTexts();
}

LRESULT CProject::windowProc(UINT message, WPARAM, LPARAM lParam)
{
    if (message == UM_PROJECTINFO) {
        if (const auto* parameters = fromLParam<CLedParameterSet>(lParam))
            Show(*parameters);
    } else if (message == UM_LANGUAGE) {
        OnInitDialog();
    }
    return 0;
}

void CProject::Show(const CLedParameterSet& p)
{
    // Edit returns null when no child has the name, so this relies on the constructor having made
    // all six rows.
    Edit(1037)->setText(QString::number(p.LedWidth));
    Edit(1048)->setText(QString::number(p.LedHeight));
    // Only the four pairings of poster or bar with one or two colours map to a text. Any other
    // pairing leaves typeSlot 0, and the type edit keeps whatever text it already had.
    int typeSlot = 0;
    if (p.LedType == PosterLed && p.Color == OneColor)
        typeSlot = 422;
    else if (p.LedType == BarLed && p.Color == OneColor)
        typeSlot = 423;
    else if (p.LedType == PosterLed && p.Color == TwoColor)
        typeSlot = 424;
    else if (p.LedType == BarLed && p.Color == TwoColor)
        typeSlot = 425;
    if (typeSlot != 0)
        Edit(1084)->setText(UiTexts().Text(typeSlot));
    Edit(1164)->setText(UiTexts().Format(426, {p.Reserved2}));
    // For example, Reserved1 = 8 is shown as "8  MBytes", with two spaces.
    Edit(1165)->setText(QStringLiteral("%1  MBytes").arg(p.Reserved1));
    Edit(1166)->setText(PlayFile ? PlayFile() : QString());
}

} // namespace korva
