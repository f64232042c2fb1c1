#pragma once

#include <optional>
#include <vector>

#include <QPixmap>
#include <QSize>
#include <QString>

namespace korva {

// The four toolbars of the main frame.
enum class ToolBarKind { File, Content, Preview, Link };

// One button of a toolbar resource; command 0 is a separator.
struct ToolBarButton {
    int commandId = 0;
    QPixmap image;
};

// A toolbar resource: its button size and buttons, pictures drawn in the language
// of the resource's set (a pictogram over a short caption).
struct ToolBarResource {
    int id = 0;
    QSize buttonSize;
    std::vector<ToolBarButton> buttons;
};

// The resource of a toolbar for a language index (0, 1 or 2); -1 for any other index.
int ToolBarResourceId(ToolBarKind kind, int languageIndex);
// The resource of that id, or nothing when no resource has it.
std::optional<ToolBarResource> LoadToolBarResource(int resourceId);

// The caption a toolbar button shows under its pictogram in a language set.
QString ToolBarCaption(int commandId, int languageIndex);

} // namespace korva
