#include "shell/ui/panewindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korva {

QString ProgramDataPath(const QString& relative)
{
    const QString here = QDir::current().absoluteFilePath(relative);
    if (QFileInfo::exists(here) || !QCoreApplication::instance())
        return here;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    return QFileInfo::exists(beside) ? beside : here;
}

PaneWindow::PaneWindow(QWidget* parent) : QWidget(parent) {}

LRESULT PaneWindow::windowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

void PaneWindow::ApplyLedType(int) {}

} // namespace korva
