#pragma once

#include <QString>

namespace korva {

// The fonts the poster editor brings along: the glyph font "Vessa" (vsx.ttf in the
// program folder) and every *.ttf of the "扩展字库" folder beside it. Installed for
// this program only; a missing file or folder is no error.
class PosterFonts {
public:
    static QString GlyphFontFile(const QString& programFolder);
    static QString ExtensionFolder(const QString& programFolder);

    // The font's id, or -1 when it could not be installed.
    static int InstallGlyphFont(const QString& programFolder);
    static void RemoveGlyphFont(int id);
    // Installs the extension fonts; returns how many were taken.
    static int InstallExtensionFonts(const QString& programFolder);
};

} // namespace korva
