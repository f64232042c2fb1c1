/*
 * Registers the poster editor's fonts with QFontDatabase for this process only: the glyph file in
 * the program folder, and every .ttf in the extension folder beside it.
 */
#include "poster/posterfonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace korva {

QString PosterFonts::GlyphFontFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("vsx.ttf"));
}

QString PosterFonts::ExtensionFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("扩展字库"));
}

int PosterFonts::InstallGlyphFont(const QString& programFolder)
{
    const QString file = GlyphFontFile(programFolder);
    // A missing file gives -1 without asking Qt, the same value a failed addApplicationFont
    // returns.
    if (!QFileInfo(file).isFile())
        return -1;
    return QFontDatabase::addApplicationFont(file);
}

void PosterFonts::RemoveGlyphFont(int id)
{
    // A negative id means nothing was installed, so there is nothing to remove.
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

int PosterFonts::InstallExtensionFonts(const QString& programFolder)
{
    QDir dir(ExtensionFolder(programFolder));
    if (!dir.exists())
        return 0;
    int count = 0;
    // Hidden files are included, and the list is sorted by name without regard to case. Files that
    // Qt refuses are left out of the count.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.ttf")}, QDir::Files | QDir::Hidden | QDir::Readable,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        if (QFontDatabase::addApplicationFont(f.absoluteFilePath()) >= 0)
            ++count;
    }
    return count;
}

} // namespace korva
