#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace korva {

// Message-box buttons and answers, with the platform's values.
enum MessageBoxButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4 };
enum MessageBoxIcon { MB_ICONNONE = 0, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                      MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum DialogAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A file-dialog request: title, starting folder and file name, and filters in the
// form "Project (*.ZQ)".
struct FileRequest {
    QString title;
    QString folder;
    QString fileName;
    QStringList filters;
    QString defaultSuffix;
};

// Everything model code asks of the user goes through this, so no model class opens
// a window and tests can script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int MessageBox(const QString& text, const QString& caption,
                           int buttons = MB_OK, int icon = MB_ICONNONE) = 0;
    // A message with a detail too long for its text (a list of names, one a line):
    // the window keeps the detail where it scrolls; here it follows the text.
    virtual int DetailedMessageBox(const QString& text, const QString& detail, const QString& caption,
                                   int buttons = MB_OK, int icon = MB_ICONNONE)
    {
        return MessageBox(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, caption, buttons, icon);
    }
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(const FileRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileRequest& request) = 0;
};

} // namespace korva
