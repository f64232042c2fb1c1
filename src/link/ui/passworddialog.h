#pragma once

#include <QDialog>

class QLineEdit;

namespace korva {

class Dialogs;
class SettingsPassword;

// The settings password dialog ("密码输入窗口"): OK closes only with the right
// password; a wrong one is told and the field emptied for the next try. The entry
// is never kept.
class CPassword : public QDialog {
    Q_OBJECT
public:
    CPassword(const SettingsPassword& password, Dialogs* dialogs, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    void accept() override;

private:
    const SettingsPassword& password_;
    Dialogs* dialogs_;
    QLineEdit* edit_;
};

// Runs the dialog modally; true when the right password was given.
bool AskSettingsPassword(const SettingsPassword& password, Dialogs* dialogs, QWidget* parent);

} // namespace korva
