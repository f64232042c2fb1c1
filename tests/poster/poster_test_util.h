#pragma once

#include <memory>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "poster/postereditor.h"
#include "poster/posterfonts.h"

namespace korva::postertest {

// The glyph font as the build makes it, installed once for the test program.
inline QString VsxFolder()
{
    return QFileInfo(QStringLiteral(KORVA_VSX_FONT)).absolutePath();
}

inline bool InstallVessa()
{
    static const int id = PosterFonts::InstallGlyphFont(VsxFolder());
    return id >= 0;
}

// A poster editor started as the form starts it, with scripted dialogs and a program
// folder of its own (holding the glyph font).
struct EditorFixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<PosterEditor> editor;
    QStringList captions;

    EditorFixture()
    {
        InstallVessa();
        editor = std::make_unique<PosterEditor>(dialogs, dir.path());
        editor->CaptionSet = [this](const QString& c) { captions << c; };
        editor->FormCreate();
    }
    PosterEditor& E() { return *editor; }
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// Lit pixels (not black) of a bitmap inside rect.
inline int LitPixels(const Bitmap& b, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((b.GetPixel(x, y) & 0xFFFFFF) != 0)
                ++n;
    return n;
}

// The smallest rectangle holding every pixel that is not black.
inline QRect InkBounds(const Bitmap& b)
{
    QRect r;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if ((b.GetPixel(x, y) & 0xFFFFFF) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace korva::postertest
