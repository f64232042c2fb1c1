#pragma once

#include <cstdint>
#include <memory>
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

// The single-line rich-text item of a picture-text area: every run of its RTF file on
// one line. It keeps two page lists of the same text: ScrollPages, slices of one long
// strip that play as a continuous left scroll, and Pages, a page per screenful of
// characters; PageMode says which one is shown, counted and compiled.
class CPhotocaptionCrol : public CControlWindow {
public:
    CPhotocaptionCrol();

    // Pages: a page per screenful of characters.
    void RebuildPages() override;
    // ScrollPages: the strip of all runs, cut into slices of the page width. The strip
    // is drawn slice by slice; it is never made whole.
    void BuildScrollPages();
    // 1 when every record of the active list enters with the screen's continuous
    // scroll (11 on vertical screens, 17 otherwise) and stays 0 ms, else 2.
    int ChoosePageMode() const;
    int ChoosePageMode(int ledType) const;
    // Packs the active list into Data (PageMode 1 ScrollPages, 2 Pages; any other mode
    // leaves Data as it is). False, with no data, when it would pass MaxItemCardBytes.
    bool Compile();
    bool Compile(int colorMode, int ledType);
    bool CompileScrollPages(int colorMode, int ledType);
    bool CompilePages(int colorMode, int ledType);
    // The record in the project file. Loading takes the pages from their stored images,
    // moves FilePath into the private item folder and writes the cached bytes there.
    void Serialize(Archive& ar);
    // The item's file into FileBytes (empty when it cannot be read).
    bool CacheFile();
    // FileBytes back to FilePath, only inside the private item folder.
    bool RestoreFile();
    // Records of the active list.
    int PageCount() const;

    // Where the runs stand, in document order: page (or slice) and top-left pen
    // position on it (in the strip: strip columns).
    struct Placement {
        std::int64_t Page = 0;
        std::int64_t X = 0;
        std::int64_t Y = 0;
    };
    struct Layout {
        std::vector<Placement> Runs;
        std::int64_t Pages = 0;      // pages, or slices of the strip
        std::int64_t Advance = 0;    // strip: the sum of the advances
        std::int64_t StripWidth = 0; // strip: its width
    };
    Layout LayOutPages(QSize page) const;
    Layout LayOutStrip(QSize page) const;
    // The pages of LayOutPages and the slices of LayOutStrip, counted without placing
    // the runs: the budget counts them at every edit.
    std::int64_t PageCount(QSize page) const;
    std::int64_t StripSliceCount(QSize page) const;

    std::vector<std::uint8_t> Data; // DataSize (the base's) counts its bytes
    CRtfReader Reader;
    QString FilePath;
    PublishedPages Pages;
    PublishedPages ScrollPages;
    QString ItemName;
    QByteArray FileBytes;
    std::int32_t FileSize = 0;
    std::int32_t PageMode = 1;
    std::int32_t CharSpacing = 0;
    std::int32_t BackColor = 0;
    QString PageSelection;
    // The last render stopped at the page budget.
    bool PagesCut = false;

private:
    struct Run;
    struct MeasuredRuns;
    // The runs measured with a character extra, kept with the text they point into:
    // a copy that shares the text (an edit's candidate, the budget's count of it) lays
    // out without measuring every run again.
    std::shared_ptr<const MeasuredRuns> Runs(int extra) const;
    bool Pack(const PublishedPages& list, int colorMode, int ledType);

    // Fonts made once for the layout and the drawing alike.

    mutable RunFonts fonts_;
    // Without and with the character extra.
    mutable std::shared_ptr<const MeasuredRuns> measured_[2];
};

} // namespace korva
