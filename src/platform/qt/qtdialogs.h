#pragma once

#include "platform/dialogs.h"

class QMessageBox;
class QWidget;

namespace korva {

// The real dialogs: QMessageBox and QFileDialog over a parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override;
    std::optional<QString> OpenFile(const FileRequest& request) override;
    std::optional<QString> SaveFile(const FileRequest& request) override;

private:
    QWidget* parent_;
};

// Sets up a message box as MessageBox shows it: text, caption, icon and buttons,
// and room for the whole caption in the title bar however short the text.
void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& caption, int buttons, int icon);

} // namespace korva
