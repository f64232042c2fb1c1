/*
 * Builds the main menu bar from a static table of popups and items, each giving a command id and a
 * text slot, and later relabels it in the language shown. Build walks Resource() in order. Each
 * popup becomes a menu, or a bare bar action when it has a command id, and each id-0 item becomes
 * a separator. Every action is recorded in the caller's map and wired to onCommand. Relabel must
 * run on a bar that Build filled, since it matches popups to the bar's last actions and items to
 * menu actions by position, separators included. PromptOf and ItemNameOf read kPrompts, the area
 * kinds and the same table.
 */
#include "shell/ui/mainmenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include "content/areakind.h"
#include "platform/commandids.h"
#include "texts/builtintexts.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// An item of the menu resource: command id (0 separator), its text as the
// resource gives it (a built-in slot text where one exists) and its relabel slot
// (0 keeps the resource text). The network items and the network menu are
// relabelled too: the language files give their slots.
struct Item {
    int id;
    int textSlot; // built-in text of this slot is the resource text
    const char16_t* text; // used when textSlot is 0
    int relabelSlot;
};

struct Popup {
    int titleSlot;
    const char16_t* title; // used when titleSlot is 0
    int relabelSlot;
    int commandId;         // a command item on the bar itself, without a popup
    std::vector<Item> items;
};

// The content menu: the program, the add command of every area kind that has one
// (in the order of their menu texts), delete.
std::vector<Item> ContentItems()
{
    // The program item leads, then a separator; an id of 0 is the separator marker that Build and
    // Relabel both count as a position.
    std::vector<Item> items = {{ID_ADD_PROGRAM, 983, nullptr, 983}, {0, 0, nullptr, 0}};
    for (const AreaKind* kind : AddCommandKinds())
        items.push_back({kind->addCommand, kind->addMenuText, nullptr, kind->addMenuText});
    items.push_back({0, 0, nullptr, 0});
    items.push_back({ID_DELETE, 993, nullptr, 993});
    return items;
}

// Built once, on the first call, so the area kinds' add commands are read then; Build, Relabel and
// ItemNameOf all depend on this one order.
const std::vector<Popup>& Resource()
{
    static const std::vector<Popup> popups = {
        {964, nullptr, 964, 0,
         {{57600, 965, nullptr, 965}, {57601, 966, nullptr, 966}, {57603, 967, nullptr, 967},
          {57604, 968, nullptr, 968}, {0, 0, nullptr, 0}, {57665, 969, nullptr, 969}}},
        {970, nullptr, 970, 0,
         {{57643, 971, nullptr, 971}, {0, 0, nullptr, 0}, {57635, 972, nullptr, 972}, {57634, 973, nullptr, 973},
          {57637, 974, nullptr, 974}}},
        {975, nullptr, 975, 0, {{59393, 976, nullptr, 976}, {32775, 977, nullptr, 977}, {32777, 978, nullptr, 978}}},
        {979, nullptr, 979, 0, {{32847, 980, nullptr, 980}, {32913, 981, nullptr, 981}}},
        {982, nullptr, 982, 0, ContentItems()},
        {994, nullptr, 994, 0,
         {{32827, 995, nullptr, 995},
          {32828, 996, nullptr, 996},
          {0, 0, nullptr, 0},
          {32849, 997, nullptr, 997},
          {32857, 998, nullptr, 998},
          {32850, 999, nullptr, 999},
          {32892, 1000, nullptr, 1000},
          {32896, 1001, nullptr, 1001}}},
        {1002, nullptr, 1002, 0,
         {{32906, 1003, nullptr, 1003}, {32907, 1004, nullptr, 1004}, {32908, 1005, nullptr, 1005}}},
        {1006, nullptr, 1006, 0, {{32838, 1007, nullptr, 1007}, {32839, 1008, nullptr, 1008}, {32841, 1009, nullptr, 1009}}},
        {1010, nullptr, 1010, 0, {{32860, 1011, nullptr, 1011}, {32861, 1012, nullptr, 1012}}},
        {0, u"语言(&L)", 1013, 32889, {}},
        {1015, nullptr, 1015, 0, {{57664, 1016, nullptr, 1016}, {57670, 0, u"帮助(&H)", 1017}}},
    };
    return popups;
}

QString ResourceText(int slot, const char16_t* text)
{
    return slot != 0 ? BuiltinTextOf(slot) : QString::fromUtf16(text);
}

struct Prompt {
    int command;
    int slot;
};

// The prompts of the commands besides the area kinds' add commands.
constexpr Prompt kPrompts[] = {
    {ID_SEND_SERIAL_BUTTON, 1018}, {ID_MAKE_UDISK_BUTTON, 1019}, {ID_HELP, 1020}, {ID_ADD_PROGRAM, 1021},
    {ID_DELETE, 1031}, {ID_FILE_NEW, 1032}, {ID_FILE_OPEN, 1033}, {ID_FILE_SAVE, 1034},
    {ID_PREVIEW_START, 1035}, {ID_PREVIEW_STOP, 1036},
};

// Only these seven ids get a key; any other id yields an empty sequence, which leaves the action
// without a shortcut.
QKeySequence ShortcutOf(int id)
{
    switch (id) {
    case 57600: return QKeySequence(Qt::CTRL | Qt::Key_N);
    case 57601: return QKeySequence(Qt::CTRL | Qt::Key_O);
    case 57603: return QKeySequence(Qt::CTRL | Qt::Key_S);
    case 57643: return QKeySequence(Qt::CTRL | Qt::Key_Z);
    case 57635: return QKeySequence(Qt::CTRL | Qt::Key_X);
    case 57634: return QKeySequence(Qt::CTRL | Qt::Key_C);
    case 57637: return QKeySequence(Qt::CTRL | Qt::Key_V);
    default: return QKeySequence();
    }
}

} // namespace

QString MainMenu::PromptOf(int commandId)
{
    // kPrompts is searched first, so a command listed there takes that prompt even if an area kind
    // also uses it.
    for (const Prompt& p : kPrompts)
        if (p.command == commandId)
            return UiTexts().Text(p.slot);
    if (const AreaKind* kind = AreaKindOfCommand(commandId))
        return UiTexts().Text(kind->addPrompt);
    // Neither a listed command nor an area kind's add command: no prompt.
    return QString();
}

void MainMenu::Build(QMenuBar& bar, const std::function<void(int)>& onCommand, std::map<int, QList<QAction*>>& actions)
{
    // The lambda copies onCommand, so the caller's function need not outlive Build; the
    // connection's context is the bar, so it ends with the bar.
    auto command = [&](QAction* action, int id) {
        action->setData(id);
        actions[id].append(action);
        QObject::connect(action, &QAction::triggered, &bar, [onCommand, id] { onCommand(id); });
    };
    for (const Popup& popup : Resource()) {
        const QString title = ResourceText(popup.titleSlot, popup.title);
        // A popup with a command id is a plain bar action: its items, if any, are not built.
        if (popup.commandId != 0) {
            command(bar.addAction(title), popup.commandId);
            continue;
        }
        QMenu* menu = bar.addMenu(title);
        for (const Item& item : popup.items) {
            // The separator is still an entry in menu->actions(), which keeps Relabel's item
            // positions in step with popup.items.
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(ResourceText(item.textSlot, item.text));
            action->setShortcut(ShortcutOf(item.id));
            action->setStatusTip(PromptOf(item.id));
            command(action, item.id);
        }
    }
}

QString MainMenu::ItemNameOf(int commandId)
{
    for (const Popup& popup : Resource())
        for (const Item& item : popup.items) {
            if (item.id != commandId)
                continue;
            // The relabel slot comes first, so the name follows the language shown rather than the
            // resource text.
            QString name = item.relabelSlot != 0 ? UiTexts().Text(item.relabelSlot) : ResourceText(item.textSlot, item.text);
            // Keeps the text before the first tab; e.g. "Open(&O)\tCtrl+O" gives "Open(&O)", then
            // the pattern below removes "(&O)", leaving "Open".
            name = name.section(QLatin1Char('\t'), 0, 0);
            // "无线传输(&R)" and "&Wireless Transfer" alike.
            name.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
            name.remove(QLatin1Char('&'));
            return name.trimmed();
        }
    // The first item carrying the id wins; no item with it gives an empty name.
    return QString();
}

void MainMenu::Relabel(QMenuBar& bar)
{
    const QList<QAction*> top = bar.actions();
    const int n = int(top.size());
    const auto& popups = Resource();
    for (int i = 0; i < int(popups.size()); ++i) {
        // Counted from the bar's end: with 13 bar actions and 11 popups, popup 0 maps to position
        // 2. A bar with fewer actions than popups skips the leading popups.
        const int position = n - int(popups.size()) + i;
        if (position < 0 || position >= n)
            continue;
        QAction* barItem = top[position];
        const Popup& popup = popups[std::size_t(i)];
        if (popup.relabelSlot != 0)
            barItem->setText(UiTexts().Text(popup.relabelSlot));
        // The bar-level command popup has no menu, so only its own text is relabelled.
        QMenu* menu = barItem->menu();
        if (!menu)
            continue;
        const QList<QAction*> items = menu->actions();
        // Bounded by both sizes, so a menu whose actions differ in count from the table relabels
        // only the common leading items.
        for (int k = 0; k < int(popup.items.size()) && k < int(items.size()); ++k) {
            const Item& item = popup.items[std::size_t(k)];
            if (item.relabelSlot != 0)
                items[k]->setText(UiTexts().Text(item.relabelSlot));
            // Separators carry id 0 and get no prompt; the others have their status tips refreshed
            // in the language shown.
            if (item.id != 0)
                items[k]->setStatusTip(PromptOf(item.id));
        }
    }
}

} // namespace korva
