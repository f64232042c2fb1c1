#include "platform/qt/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTreeView>

namespace korva {

void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& caption, int buttons, int icon)
{
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (buttons) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // The box sizes itself to its text and buttons; a window manager then cuts a
    // longer caption short. A spacer under everything keeps the caption's width
    // plus the title bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        const int bar = title.height() * 6; // window icon, three buttons, margins
        grid->addItem(new QSpacerItem(title.horizontalAdvance(caption) + bar, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

int QtDialogs::MessageBox(const QString& text, const QString& caption, int buttons, int icon)
{
    QMessageBox box(parent_);
    SetUpMessageBox(box, text, caption, buttons, icon);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return buttons == MB_OK ? IDOK : (buttons == MB_OKCANCEL ? IDOK : IDCANCEL);
    }
}

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const FileRequest& r, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, r.title, r.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.filters.isEmpty())
        dialog.setNameFilters(r.filters);
    if (!r.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dialog.selectFile(QDir(r.folder).filePath(r.fileName));
    // Qt's own dialog sizes its date column for an English date; a date of another
    // language or locale is longer and was cut. The column follows what it shows
    // while the dialog is open; the width it had is what Qt keeps for the next one.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        constexpr int kDateColumn = 3;
        header->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
        QObject::connect(&dialog, &QDialog::finished, header,
                         [header] { header->setSectionResizeMode(kDateColumn, QHeaderView::Interactive); });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtDialogs::OpenFile(const FileRequest& request)
{
    return RunFileDialog(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFile(const FileRequest& request)
{
    return RunFileDialog(parent_, request, QFileDialog::AcceptSave);
}

} // namespace korva
