/*
 * Builds the launcher's main window: a central greeting, a File menu whose Exit only emits
 * exitChosen, and a Help menu that opens a modal About box. What happens on exit is up to whoever
 * connects to that signal.
 */
#include "launcher/ui/sarvikwindow.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace korva {

namespace {

// The greeting, centred at the top of the client area.
class Greeting : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Drawn on every paint, centred horizontally at the top.
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Hello World!"));
    }
};

} // namespace

SarvikWindow::SarvikWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("SARVIK"));
    setWindowTitle(QStringLiteral("sarvik"));
    setCentralWidget(new Greeting(this));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    exit_ = file->addAction(QStringLiteral("E&xit"));
    // Exit closes nothing itself; it only forwards to exitChosen.
    connect(exit_, &QAction::triggered, this, &SarvikWindow::exitChosen);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = help->addAction(QStringLiteral("&About ..."));
    // Alt+? and Alt+/ both open the About box.
    about_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Question), QKeySequence(Qt::ALT | Qt::Key_Slash)});
    connect(about_, &QAction::triggered, this, &SarvikWindow::ShowAbout);
}

void SarvikWindow::ShowAbout()
{
    // Lives on the stack; the labels, buttons and layout are its children and go with it.
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("About"));
    // The program's icon, when it has one.
    auto* icon = new QLabel(&box);
    // The style's large icon size; without a window icon the pixmap is empty and the label stays
    // blank.
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &box);
    icon->setPixmap(windowIcon().pixmap(size, size));
    auto* text = new QLabel(QStringLiteral("sarvik Version 1.0"), &box);
    text->setObjectName(QStringLiteral("version"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    // Stretch 1 gives the version text the spare width.
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Blocks until OK is pressed.
    box.exec();
}

} // namespace korva
