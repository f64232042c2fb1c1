/*
 * Shows controls' texts from their resource, unless the text table gives a different text for a
 * slot. The first time ApplyResourceText touches a control, it stores the control's text in a
 * dynamic property. Every later application starts from that stored text, not from an earlier
 * override. ShownResourceText takes the table's text only when it is non-empty and differs from
 * the slot's built-in text.
 */
#include "shell/ui/widgets/resourcetext.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QVariant>

#include "texts/builtintexts.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

const char* const kResourceTextProperty = "korvaResourceText";

// Labels, buttons and group boxes have text; any other widget gives an empty string.
QString ControlText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    return QString();
}

void SetControlText(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
}

// "启用边框效果", "单色" and the like, with the slots the table keeps for the border
// block.
constexpr std::pair<int, int> kBorderBlockSlots[] = {
    {1154, 1220}, {1320, 1221}, {1321, 1222}, {1322, 1223}, {1326, 1224}, {1327, 1225}, {1335, BorderColourLabelSlot},
};

} // namespace

QString ShownResourceText(const QString& resource, int slot)
{
    const QString text = UiTexts().Text(slot);
    // An empty table text, or one still equal to the built-in text, keeps the control's own
    // resource text.
    return text.isEmpty() || text == BuiltinTextOf(slot) ? resource : text;
}

void ApplyResourceText(QWidget* control, int slot)
{
    if (!control)
        return;
    QVariant resource = control->property(kResourceTextProperty);
    // An invalid property means the resource text has not been stored yet.
    if (!resource.isValid()) {
        resource = ControlText(control);
        control->setProperty(kResourceTextProperty, resource);
    }
    SetControlText(control, ShownResourceText(resource.toString(), slot));
}

void ApplyResourceTexts(QWidget& parent, std::span<const std::pair<int, int>> idsAndSlots)
{
    for (const auto& [id, slot] : idsAndSlots)
        ApplyResourceText(parent.findChild<QWidget*>(QStringLiteral("c%1").arg(id)), slot);
}

std::span<const std::pair<int, int>> BorderBlockTextSlots()
{
    return kBorderBlockSlots;
}

QStringList BorderEffectNames()
{
    static const char16_t* const kNames[] = {u"固定显示", u"顺时针转动", u"逆时针转动",
                                             u"闪烁",     u"闪烁+顺时针转动", u"闪烁+逆时针转动"};
    QStringList names;
    // The six names take consecutive slots from 1226.
    for (int i = 0; i < 6; ++i)
        names << ShownResourceText(QString::fromUtf16(kNames[i]), 1226 + i);
    return names;
}

} // namespace korva
