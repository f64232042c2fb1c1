/*
 * Shows the settings password prompt and checks what is typed. CPassword builds a one-field form
 * whose OK runs accept, which compares the text with the SettingsPassword and closes only on a
 * match. AskSettingsPassword runs the dialog modally and turns its result into a bool.
 */
#include "link/ui/passworddialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/password.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"

namespace korva {

// password is held by reference, so the SettingsPassword must outlive the dialog; dialogs may be
// null, and then a wrong entry is refused without a message.
CPassword::CPassword(const SettingsPassword& password, Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), password_(password), dialogs_(dialogs)
{
    const UiTextTable& texts = UiTexts();
    setWindowTitle(texts.Text(771));

    auto* group = new QGroupBox(this);
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(texts.Text(772), group);
    label->setObjectName(QStringLiteral("1244"));
    edit_ = new QLineEdit(group);
    edit_->setObjectName(QStringLiteral("1114"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    label->setBuddy(edit_);
    row->addWidget(label);
    row->addWidget(edit_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts.Text(773), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(texts.Text(774), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPassword::reject);

    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addWidget(buttons);
    // Fixed to its natural size, but at least 240 pixels wide, so the dialog cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
    edit_->setFocus();
}

void CPassword::accept()
{
    const bool right = password_.Matches(edit_->text());
    // Cleared either way: the entry stays in no widget once it has been checked.
    edit_->clear();
    if (right) {
        QDialog::accept();
        return;
    }
    // Not calling QDialog::accept keeps the dialog open for another try, and the focus goes back
    // to the emptied field.
    if (dialogs_)
        dialogs_->MessageBox(UiTexts().Text(221), QStringLiteral("KORVA"), MB_OK);
    edit_->setFocus();
}

bool AskSettingsPassword(const SettingsPassword& password, Dialogs* dialogs, QWidget* parent)
{
    CPassword dialog(password, dialogs, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace korva
