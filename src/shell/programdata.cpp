/*
 * Resolves a relative data path to the current folder's copy when that exists or no application
 * runs, and otherwise to the copy beside the program.
 */
#include "shell/programdata.h"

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
    // When neither folder has the file, the current folder's path is returned.
    return QFileInfo::exists(beside) ? beside : here;
}

} // namespace korva
