#pragma once

#include <QPointer>

#include "platform/dialogs.h"

class QFileDialog;
class QLocale;
class QMessageBox;
class QWidget;

namespace korva {

// The real dialogs: QMessageBox and QFileDialog over a parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;
    void SetParent(QWidget* parent);

    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override;
    int DetailedMessageBox(const QString& text, const QString& detail, const QString& caption, int buttons,
                           int icon) override;
    std::optional<QString> OpenFile(const FileRequest& request) override;
    std::optional<QString> SaveFile(const FileRequest& request) override;

private:
    std::optional<QString> RunFile(const FileRequest& request, int mode);

    QWidget* parent_;
    // The file dialog, kept from its first use until these dialogs go (or its window).
    QPointer<QFileDialog> fileDialog_;
};

// Sets up a message box as MessageBox shows it: text, caption, icon and buttons,
// and room for the whole caption in the title bar however short the text.
void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& caption, int buttons, int icon);
// The same with a detail (a list, one name a line) the box keeps where it scrolls.
void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& detail, const QString& caption,
                     int buttons, int icon);
// The text and detail of a box that stays on its screen: a run with no place to
// break gets places; a text taller than a third of the screen shows its first lines
// and goes whole into the detail.
void FitMessageText(QMessageBox& box, const QString& text, const QString& detail);

// The date and time format of the file dialog's date column: the locale's short
// format, its day period ("B", which Qt does not read) shown as Qt's AM/PM.
QString FileTimeFormat(const QLocale& locale);

} // namespace korva
