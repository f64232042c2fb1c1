/*
 * Both list choosers (serial ports and removable drives) share one builder, and QtLinkChoosers
 * runs them modally. A choice is stored into the dialog's chosen_ string whenever the list's
 * selection changes; after exec, ChosenName returns that string, or nothing if the dialog was not
 * accepted.
 */
#include "link/ui/linkchooserdialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "texts/uitexttable.h"

namespace korva {

namespace {

// Title, a group box around the list, OK and Cancel: the shape both choosers share.
QListWidget* BuildChooser(QDialog* dialog, const QStringList& items, int titleSlot, QString* chosen)
{
    // Four consecutive text slots from titleSlot: title, group, OK, Cancel. CCOM uses 625-628 and
    // CUSB 960-963.
    dialog->setWindowTitle(UiTexts().Text(titleSlot));
    auto* group = new QGroupBox(UiTexts().Text(titleSlot + 1), dialog);
    auto* list = new QListWidget(group);
    list->addItems(items);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(UiTexts().Text(titleSlot + 2), QDialogButtonBox::AcceptRole);
    buttons->addButton(UiTexts().Text(titleSlot + 3), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // chosen is written only when an item is selected, so clearing the selection keeps the last
    // name.
    QObject::connect(list, &QListWidget::itemSelectionChanged, dialog, [list, chosen] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (!selected.isEmpty())
            *chosen = selected.front()->text();
    });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    dialog->resize(300, 200);
    return list;
}

} // namespace

CCOM::CCOM(const QStringList& ports, QWidget* parent) : QDialog(parent)
{
    list_ = BuildChooser(this, ports, 625, &chosen_);
}

CUSB::CUSB(const QStringList& drives, QWidget* parent) : QDialog(parent)
{
    list_ = BuildChooser(this, drives, 960, &chosen_);
}

std::optional<QString> QtLinkChoosers::ChoosePort(const QStringList& ports)
{
    CCOM dialog(ports, parent_);
    // Cancel or closing the window gives nothing. OK without a selection gives the initial text:
    // empty for ports, "NULL" for drives.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenName();
}

std::optional<QString> QtLinkChoosers::ChooseDrive(const QStringList& drives)
{
    CUSB dialog(drives, parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenName();
}

} // namespace korva
