#include "platform/qt/qtdialogs.h"

#include <algorithm>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTreeView>

#include "platform/qt/hiddenwindows.h"

namespace korva {

namespace {

// A run with no place to break (a long path) gets places, so the box wraps it at
// its own width instead of growing past the screen. Text that breaks already (words,
// Chinese) stays as it is.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width)
{
    const QChar breakHere(0x200B); // zero-width space: a place to break, nothing shown
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    for (qsizetype to = lines.toNextBoundary(); to > from; from = to, to = lines.toNextBoundary()) {
        const QString run = text.mid(from, to - from);
        if (metrics.horizontalAdvance(run) <= width * 4 / 5) {
            out += run;
            continue;
        }
        int advance = 0; // since the last place to break
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run.at(i);
            out += c;
            advance += metrics.horizontalAdvance(c);
            if (c.isHighSurrogate() || i + 1 == run.size())
                continue;
            const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
            if (advance > width * 4 / 5 || (separator && advance > width / 4)) {
                out += breakHere;
                advance = 0;
            }
        }
    }
    return out;
}

// The screen the box shows on: its parent's, or the one it would take.
QRect MessageScreenArea(const QMessageBox& box)
{
    const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : box.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// Keeps a shown message box on its screen: a window manager's frame may still push
// a box of the screen's size past it.
class ScreenMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QRect area = MessageScreenArea(*this);
        const QSize frame = frameGeometry().size() - size();
        if (width() + frame.width() > area.width() || height() + frame.height() > area.height())
            setFixedSize(std::min(width(), area.width() - frame.width()),
                         std::min(height(), area.height() - frame.height()));
        QRect placed = frameGeometry();
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height())));
        move(placed.topLeft());
    }
};

} // namespace

void FitMessageText(QMessageBox& box, const QString& text, const QString& detail)
{
    // Where a message box wraps its text: half the screen, at most 500 pixels.
    const QRect area = MessageScreenArea(box);
    const int width = std::max(200, std::min(area.width() / 2, 500));
    const QFontMetrics metrics(box.font());
    QString shown = BreakableText(text, metrics, width);
    QString more = detail;
    // A text taller than a third of the screen shows its first lines; the whole of it
    // is in the detail, which scrolls, so the box and its buttons stay on the screen.
    const int most = std::max(metrics.lineSpacing() * 3, area.height() / 3);
    auto height = [&](const QString& t) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, t).height();
    };
    if (height(shown) > most) {
        qsizetype low = 0, high = shown.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (height(shown.left(mid) + QStringLiteral("…")) <= most)
                low = mid;
            else
                high = mid - 1;
        }
        // Cut at the end of a line or a word where there is one near.
        qsizetype cut = low;
        for (qsizetype i = low; i > low * 3 / 4; --i)
            if (shown.at(i - 1).isSpace()) {
                cut = i;
                break;
            }
        if (cut > 0 && shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut).trimmed() + QStringLiteral("…");
        more = detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail;
    }
    box.setText(shown);
    if (!more.isEmpty())
        box.setDetailedText(more);
}

void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& caption, int buttons, int icon)
{
    SetUpMessageBox(box, text, QString(), caption, buttons, icon);
}

void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& detail, const QString& caption,
                     int buttons, int icon)
{
    box.setWindowTitle(caption);
    FitMessageText(box, text, detail);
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
    return DetailedMessageBox(text, QString(), caption, buttons, icon);
}

int QtDialogs::DetailedMessageBox(const QString& text, const QString& detail, const QString& caption, int buttons,
                                  int icon)
{
    ScreenMessageBox box(parent_);
    SetUpMessageBox(box, text, detail, caption, buttons, icon);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return buttons == MB_OK ? IDOK : (buttons == MB_OKCANCEL ? IDOK : IDCANCEL);
    }
}

QString FileTimeFormat(const QLocale& locale)
{
    const QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('B')) {
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('B'))
                ++i;
            out += QStringLiteral("AP");
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The file dialog's date column in the system's format, read with the letters Qt
// knows: the day period of some locales ("Bh:mm" in Traditional Chinese) is no
// letter of Qt's and was shown as a "B" before the time.
constexpr int kDateColumn = 3;

class FileDateColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == kDateColumn && role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QLocale locale = QLocale::system();
                return locale.toString(files->lastModified(mapToSource(index)), FileTimeFormat(locale));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// The kind of a file by its name alone. Qt's own provider reads a file whose name
// it does not know to tell its kind, on the window's thread, for every such file of
// a folder listed: a folder of many, on a busy disk, held the window for most of a
// second, also after the dialog had closed.
class KindByName : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        return names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase names_;
};

// Made once for its window and used for each file asked for: Qt writes a file
// dialog's state to its settings file, flushed, when the dialog goes, which on a busy
// disk held the window between the dialog's end and what was asked for.
QFileDialog* MakeFileDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    // Shared by every file dialog, and never let go: a dialog uses it to its end.
    static auto* kinds = new KindByName;
    dialog->setIconProvider(kinds);
    dialog->setProxyModel(new FileDateColumn(dialog));
    // Qt's own dialog sizes its date column for an English date; a date of another
    // language or locale is longer and was cut. The column follows what it shows
    // while the dialog is open; the width it had is what it keeps for the next time.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        QObject::connect(dialog, &QDialog::finished, header,
                         [header] { header->setSectionResizeMode(kDateColumn, QHeaderView::Interactive); });
    }
    return dialog;
}

// A completer of the kept dialog completes only while the dialog shows: one left
// with its edit (the folder of a typed path read after the dialog had closed) put
// its list on screen over the window, holding the keyboard and the mouse.
void CompleteWhileShown(QFileDialog& dialog, bool shown)
{
    for (auto* edit : dialog.findChildren<QLineEdit*>())
        if (QCompleter* completer = edit->completer()) {
            completer->setWidget(shown ? edit : nullptr);
            if (!shown) {
                completer->popup()->hide();
                LetGoOfHiddenWindow(completer->popup());
            }
        }
}

// Nothing of the dialog stays on screen or holds the keyboard or the mouse once it
// has closed: its completers' lists and any popup of its own are hidden, a grab let go.
void LeaveNothingShown(QFileDialog& dialog)
{
    CompleteWhileShown(dialog, false);
    for (auto* widget : dialog.findChildren<QWidget*>())
        if (widget->isWindow()) {
            if (widget->isVisible())
                widget->hide();
            LetGoOfHiddenWindow(widget);
        }
    const auto ofDialog = [&dialog](QWidget* widget) {
        return widget && (widget == &dialog || dialog.isAncestorOf(widget));
    };
    if (QWidget* grabber = QWidget::keyboardGrabber(); ofDialog(grabber))
        grabber->releaseKeyboard();
    if (QWidget* grabber = QWidget::mouseGrabber(); ofDialog(grabber))
        grabber->releaseMouse();
}

std::optional<QString> RunFileDialog(QFileDialog& dialog, const FileRequest& r, QFileDialog::AcceptMode mode)
{
    // A title given once to the dialog ends Qt's own: each ask without one gets Qt's
    // words for what it asks.
    if (!r.title.isEmpty())
        dialog.setWindowTitle(r.title);
    else
        dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? QFileDialog::tr("Open") : QFileDialog::tr("Save As"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(r.filters.isEmpty() ? QStringList{QFileDialog::tr("All Files (*)")} : r.filters);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.folder.isEmpty())
        dialog.setDirectory(r.folder);
    if (!r.fileName.isEmpty())
        dialog.selectFile(QDir(r.folder).filePath(r.fileName));
    else if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    // The folder's changes are followed while the dialog shows only: a hidden one
    // following a large folder held the window for a second at each change there.
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (files)
        files->setOption(QFileSystemModel::DontWatchForChanges, false);
    const auto unwatch = qScopeGuard([files] {
        if (files)
            files->setOption(QFileSystemModel::DontWatchForChanges, true);
    });
    CompleteWhileShown(dialog, true);
    const auto leave = qScopeGuard([&dialog] { LeaveNothingShown(dialog); });
    const QMetaObject::Connection closing =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] { LeaveNothingShown(dialog); });
    const auto disconnect = qScopeGuard([closing] { QObject::disconnect(closing); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QtDialogs::~QtDialogs()
{
    delete fileDialog_;
}

void QtDialogs::SetParent(QWidget* parent)
{
    parent_ = parent;
    if (fileDialog_)
        fileDialog_->setParent(parent, fileDialog_->windowFlags());
}

std::optional<QString> QtDialogs::RunFile(const FileRequest& request, int mode)
{
    // One asked for while the kept one is shown (from within its own wait) gets a
    // dialog of its own.
    if (fileDialog_ && fileDialog_->isVisible()) {
        const std::unique_ptr<QFileDialog> own(MakeFileDialog(parent_));
        return RunFileDialog(*own, request, QFileDialog::AcceptMode(mode));
    }
    if (!fileDialog_)
        fileDialog_ = MakeFileDialog(parent_);
    return RunFileDialog(*fileDialog_, request, QFileDialog::AcceptMode(mode));
}

std::optional<QString> QtDialogs::OpenFile(const FileRequest& request)
{
    return RunFile(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFile(const FileRequest& request)
{
    return RunFile(request, QFileDialog::AcceptSave);
}

} // namespace korva
