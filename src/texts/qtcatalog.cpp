/*
 * Maps a language index to Qt's own catalogue name and its .qm path in Qt's translations folder;
 * indexes other than 0 and 1 get none.
 */
#include "texts/qtcatalog.h"

#include <QLibraryInfo>

namespace korva {

const char* QtCatalogName(int languageIndex)
{
    return languageIndex == 0 ? "qtbase_zh_CN" : languageIndex == 1 ? "qtbase_zh_TW" : nullptr;
}

QString QtCatalogFile(int languageIndex)
{
    const char* name = QtCatalogName(languageIndex);
    if (!name)
        return QString();
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + QLatin1String(name) +
           QLatin1String(".qm");
}

} // namespace korva
