/*
 * Picks the drive for the card data file and builds the file's path on it; callers test the "NULL"
 * text for the case without drives.
 */
#include "link/udisk.h"

#include <QDir>

#include "link/linkchoosers.h"

namespace korva {

std::optional<QString> ChooseUDisk(const QStringList& drives, LinkChoosers* choosers)
{
    if (drives.isEmpty())
        return QStringLiteral("NULL");
    if (drives.size() == 1)
        return drives.front();
    if (!choosers)
        return std::nullopt;
    return choosers->ChooseDrive(drives);
}

QString UDiskCardFilePath(const QString& drive)
{
    // QDir joins the drive and the name with a separator where one is needed.
    return QDir(drive).filePath(CardDataFileName);
}

} // namespace korva
