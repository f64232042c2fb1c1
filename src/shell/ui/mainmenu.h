#pragma once

#include <functional>
#include <map>

#include <QList>
#include <QString>

class QAction;
class QMenuBar;

namespace korva {

// The main menu bar of eleven items and its relabelling from the UI text table.
class MainMenu {
public:
    // Fills the bar with the menu resource's texts. Every command item triggers
    // onCommand with its id; actions lists the items of each command id.
    static void Build(QMenuBar& bar, const std::function<void(int)>& onCommand,
                      std::map<int, QList<QAction*>>& actions);

    // Rewrites the texts the DT_MENU slots give; a top-level item is found by its
    // position from the end of the bar, a submenu item by its position in the
    // submenu (separators counted). Other items keep their texts.
    static void Relabel(QMenuBar& bar);

    // The status-bar prompt and tool tip of a command from the toolbar texts of the
    // text table; empty for any other command.
    static QString PromptOf(int commandId);
    // The words of a command's menu item in the language shown, without its mnemonic
    // and shortcut; empty for a command no menu item carries.
    static QString ItemNameOf(int commandId);
};

} // namespace korva
