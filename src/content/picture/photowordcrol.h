#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "content/picture/itempages.h"
#include "content/picture/rtfreader.h"
#include "content/picture/runfonts.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
class FontEngine;

// The multi-line rich-text item of a picture-text area: paragraphs wrapped at the page
// width with their alignment and line spacing, split into pages of the page height,
// each page's lines placed at the top, middle or bottom. Layout is two passes over
// the same runs: one measures every line's width and height and every page's
// height, the other draws and cuts the pages by those measures.
class CPhotowordCrol : public CControlWindow {
public:
    CPhotowordCrol();

    void RebuildPages() override;
    // Packs Pages into Data. False, with no data, when it would pass MaxItemCardBytes.
    bool Compile();
    bool Compile(int colorMode, int ledType);
    // The record in the project file; VAlign is taken only from files of version 260
    // on. Loading takes the pages from their stored images, moves FilePath into the
    // private item folder and writes the cached bytes there.
    void Serialize(Archive& ar, int fileVersion);
    bool CacheFile();
    bool RestoreFile();
    int PageCount() const;

    // Width of a text in a font as the layout counts it: the measured width plus 1,
    // plus 2 for the letters that reach past their cell ("f", "j", "-f", "fj", "-fj").
    static std::int64_t TextWidth(const FontEngine& engine, const QByteArray& text);
    // Extra pixels after each line of a paragraph: its LineSpacing read as a number,
    // times 12, fraction dropped (0 when it is no number).
    static std::int64_t ExtraLinePixels(const QByteArray& lineSpacing);

    struct Placement {
        std::int64_t Page = 0;
        std::int64_t X = 0;
        std::int64_t Y = 0;
    };
    struct Layout {
        // The measuring pass.
        std::vector<std::int64_t> LineWidths;
        std::vector<std::int64_t> LineHeights;
        std::vector<std::int64_t> PageHeights;
        // The drawing pass: every run in document order, and the pages it makes.
        std::vector<Placement> Runs;
        std::int64_t Pages = 0;
    };
    Layout LayOut(QSize page) const;

    std::vector<std::uint8_t> Data; // DataSize (the base's) counts its bytes
    CRtfReader Reader;
    QString FilePath;
    PublishedPages Pages;
    QString ItemName;
    QByteArray FileBytes;
    std::int32_t FileSize = 0;
    std::int32_t CharSpacing = 0;
    std::int32_t BackColor = 0;
    QString PageSelection;
    std::int32_t VAlign = 1; // 1 top, 2 middle, 3 bottom
    // The last render stopped at the page budget.
    bool PagesCut = false;

private:
    std::int64_t Advance(const CRtfText& run, int size, int spacing, int italic) const;

    // Fonts made once for the layout and the drawing alike.
    mutable RunFonts fonts_;
};

} // namespace korva
