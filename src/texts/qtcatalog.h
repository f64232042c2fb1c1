#pragma once

#include <QString>

namespace korva {

// The file of Qt's own texts for a language the program shows: index 0 Simplified
// Chinese, 1 Traditional Chinese; none for any other (Qt's English). The name alone
// (QtCatalogName) is what Qt's translator looks for in its folder.
const char* QtCatalogName(int languageIndex);
QString QtCatalogFile(int languageIndex);

} // namespace korva
