/*
 * Lays out a sensor pane at fixed positions: a property group, an edit group and a border block.
 * The frame's messages are answered without showing any data. The constructor places each control
 * by id through PlaceControl. ApplyTexts then finds the labels again by id and gives them
 * consecutive text slots starting at firstSlot, along with the border block's own texts. The pane
 * message is swallowed, UM_LANGUAGE reapplies the texts, and every message returns 0.
 */
#include "content/sensor/ui/sensorpane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/ui/widgets/placecontrol.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The border block these kinds' dialogs carry, connected to nothing: shown, and shut,
// so that no click seems to switch a border on.
void MakeBorderBlock(QWidget* pane, QPoint o)
{
    const int x = o.x(), y = o.y();
    QWidget* controls[] = {
        PlaceControl<QGroupBox>(pane, 1308, {x, y, 264, 202}),
        PlaceControl<QCheckBox>(pane, 1154, {x + 10, y + 16, 240, 22}, QStringLiteral("启用边框效果")),
        PlaceControl<QRadioButton>(pane, 1320, {x + 16, y + 56, 66, 22}, QStringLiteral("单色")),
        PlaceControl<QRadioButton>(pane, 1321, {x + 16, y + 82, 66, 22}, QStringLiteral("彩色")),
        PlaceControl<QRadioButton>(pane, 1322, {x + 16, y + 108, 66, 22}, QStringLiteral("自定义")),
        PlaceControl<QComboBox>(pane, 1155, {x + 84, y + 55, 164, 24}),
        PlaceControl<QComboBox>(pane, 1157, {x + 84, y + 81, 164, 24}),
        PlaceControl<QComboBox>(pane, 1159, {x + 84, y + 107, 114, 24}),
        PlaceControl<QPushButton>(pane, 1319, {x + 202, y + 107, 46, 24}, QStringLiteral("定义")),
        PlaceControl<QLabel>(pane, 1335, {x + 10, y + 142, 44, 20}, QStringLiteral("颜色")),
        PlaceControl<QComboBox>(pane, 1158, {x + 56, y + 140, 200, 24}),
        PlaceControl<QLabel>(pane, 1326, {x + 10, y + 172, 44, 20}, QStringLiteral("速度：")),
        PlaceControl<QComboBox>(pane, 1160, {x + 56, y + 170, 56, 24}),
        PlaceControl<QLabel>(pane, 1327, {x + 118, y + 172, 44, 20}, QStringLiteral("特技：")),
        PlaceControl<QComboBox>(pane, 1161, {x + 162, y + 170, 94, 24}),
    };
    // Every control of the block is disabled, so none of them can be changed.
    for (QWidget* w : controls)
        w->setEnabled(false);
}

} // namespace

CSensorPane::CSensorPane(int paneMessage, int firstSlot, int extraListId, bool underlineButton, QWidget* parent)
    : PaneWindow(parent), paneMessage_(paneMessage), firstSlot_(firstSlot)
{
    PlaceControl<QGroupBox>(this, 1182, {8, 4, 300, 150});
    PlaceControl<QGroupBox>(this, 1188, {316, 4, 560, 150});

    // Property block: name, position and size.
    const std::pair<int, int> fields[] = {{1183, 1034}, {1184, 1035}, {1204, 1036}, {1186, 1037}, {1187, 1048}};
    // Name fills the first row with a wide edit; the other four fields go in pairs. For example,
    // i=1 is at (18,52), i=2 at (162,52), i=3 at (18,80) and i=4 at (162,80).
    int y = 24;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const int x = i == 0 ? 18 : (i % 2 == 1 ? 18 : 162);
        if (i > 0 && i % 2 == 1)
            y += 28;
        PlaceControl<QLabel>(this, fields[i].first, {x, y + 2, 48, 20});
        PlaceControl<QLineEdit>(this, fields[i].second, {x + 50, y, i == 0 ? 226 : 82, 22});
    }

    // Edit block: face, size, style buttons, text and the kind's lists.
    PlaceControl<QLabel>(this, 1205, {326, 26, 40, 20});
    PlaceControl<QComboBox>(this, 1039, {368, 24, 150, 24});
    PlaceControl<QLabel>(this, 1191, {528, 26, 40, 20});
    PlaceControl<QComboBox>(this, 1040, {570, 24, 70, 24});
    // Buttons sit 30 pixels apart from x=650. Skipping U leaves only B and I, with no gap.
    int bx = 650;
    const std::pair<int, const char*> buttons[] = {{1045, "B"}, {1046, "I"}, {1047, "U"}};
    for (const auto& [id, text] : buttons) {
        if (id == 1047 && !underlineButton)
            continue;
        auto* b = PlaceControl<QPushButton>(this, id, {bx, 24, 26, 24});
        b->setText(QString::fromLatin1(text));
        bx += 30;
    }
    PlaceControl<QLabel>(this, 1232, {326, 58, 80, 20});
    PlaceControl<QLineEdit>(this, 1051, {408, 56, 458, 22});
    int lx = 326;
    // Three lists at x 326, 506 and 686; the middle one is the kind's own list.
    for (int id : {1066, extraListId, 1068}) {
        PlaceControl<QComboBox>(this, id, {lx, 90, 170, 24});
        lx += 180;
    }
    MakeBorderBlock(this, {884, 4});
    // Runs last because it looks up the controls placed above by id.
    ApplyTexts();
}

QLabel* CSensorPane::Label(int id) const
{
    // Finds a child by the object name "c" followed by the id, or gives null if none has that
    // name.
    return findChild<QLabel*>(QStringLiteral("c%1").arg(id));
}

QWidget* CSensorPane::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id));
}

void CSensorPane::ApplyTexts()
{
    // LabelIds[i] gets slot firstSlot_+i. For noise (761), 1182 gets 761 and 1232 gets 770.
    for (std::size_t i = 0; i < LabelIds.size(); ++i) {
        const QString text = UiTexts().Text(firstSlot_ + int(i));
        QWidget* w = Control(LabelIds[i]);
        // 1182 and 1188 were placed as group boxes, so they take the text as their title. A
        // control that is neither a label nor a group box is left unchanged.
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(text);
    }
    ApplyResourceTexts(*this, BorderBlockTextSlots());
    FitLabelsToTexts();
}

LRESULT CSensorPane::windowProc(UINT message, WPARAM, LPARAM)
{
    // The pane message changes nothing: these kinds show no data.
    if (message == UINT(paneMessage_))
        return 0;
    if (message == UM_LANGUAGE)
        ApplyTexts();
    // Every message, handled or not, returns 0.
    return 0;
}

} // namespace korva
