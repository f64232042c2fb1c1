#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/bitmap.h"
#include "poster/gif/gifpicture.h"
#include "poster/posterframes.h"
#include "poster/postertemplate.h"
#include "poster/selectiondrag.h"
#include "poster/ttextbar.h"

namespace korva {

class Dialogs;

// The memo's font as the text-box commands read and set it. A positive height is a
// cell height, a negative one a character height, both in pixels.
struct MemoFont {
    QString name = QStringLiteral("宋体");
    int height = 16;
    ColorRef color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;

    bool operator==(const MemoFont&) const = default;
};

// The memo: its text (lines end at line feeds) and font.
struct MemoState {
    QString text;
    MemoFont font;
    bool readOnly = false;

    // The lines as a memo counts them: an empty last line is no line.
    QStringList Lines() const;
    void SetLines(const QStringList& lines) { text = lines.join(QLatin1Char('\n')); }
};

struct CheckState {
    bool checked = false;
    bool enabled = true;
};

// The poster editor without its widgets: the poster (size, frame store, the 10 box
// slots), the selection, the state of every control the commands touch, and the
// commands themselves. The form shows this state and forwards the operator's input.
class PosterEditor {
public:
    static constexpr int SlotCount = 10;
    static constexpr int GlyphPages = 4;
    static constexpr int GlyphButtonCount = 32;
    static constexpr int TimerInterval = 120;
    static constexpr int DefaultPosterWidth = 96;
    static constexpr int DefaultPosterHeight = 128;
    static inline const QString GlyphFace = QStringLiteral("Vessa");
    static inline const QString SongFace = QStringLiteral("宋体");
    static inline const QString ApplicationTitle = QStringLiteral("Vessa海报编辑");

    PosterEditor(Dialogs& dialogs, QString programFolder);
    ~PosterEditor();
    PosterEditor(const PosterEditor&) = delete;
    PosterEditor& operator=(const PosterEditor&) = delete;

    // The caption of glyph button k on a glyph page: the code-page-936 pair
    // (0xB0 + page, 0xA0 + k), which the glyph font draws as a pattern.
    static QString GlyphCaption(int page, int k);

    // Start-up and the poster ------------------------------------------------------
    void FormCreate();
    void ResetPoster();
    void SetBackgroundColour(ColorRef colour);
    void openpicClick();
    void Button4Click();
    void mf_newClick();
    void Timer1Timer();
    void UpDown1Click(int position);
    void FormClick();
    // Asks before the window closes; true lets it close (and removes the glyph font).
    bool FormCloseQuery();

    // Text boxes ---------------------------------------------------------------------
    void newwordsClick();
    void BoxClick(int slot);
    void Button1Click();
    void Button3Click();
    void Button2Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void CheckBox1MouseUp(bool checked);
    void CheckBox2MouseUp(bool checked);
    void GlyphButtonClick(int k);
    void s1mousedown(int x, int y, bool leftButton);
    void s1mousemove(int x, int y);
    void s1mouseup();
    void syn();
    void RenderSelectedBox();

    // Templates and export -----------------------------------------------------------
    void Button5Click();
    void Button6Click() { mf_saveClick(); }
    void Button7Click() { mf_bmpClick(); }
    void mf_saveClick();
    void mf_loadClick();
    void mf_bmpClick();

    // Without dialogs: what the commands above do once a file is chosen. Each returns
    // false after telling the operator what went wrong.
    bool SaveTemplate(const QString& path);
    bool LoadTemplate(const QString& path);
    bool LoadBackground(const QString& path);
    bool ExportPoster(const QString& path);

    // The poster as a template holds it, and its GIF frames as the export makes them.
    PosterTemplate Template() const;
    void ApplyTemplate(const PosterTemplateReader::Result& t, const QString& path);
    int ComposeExport();
    // The file name the export proposes: the document name without folder, with ".gif".
    QString ProposedGifName() const;

    // State, by the names the form uses ----------------------------------------------
    // Slots 1..10; a slot stays null until it is first used.
    std::array<std::unique_ptr<Ttextbar>, SlotCount + 1> Boxes;
    int BoxCount = 0;
    int SelectedBox = -1;
    int GlyphPage = 0;
    int PosterWidth = DefaultPosterWidth;
    int PosterHeight = DefaultPosterHeight;
    int FrameCount = 0;
    int CurrentFrame = 0;
    int DragMode() const { return drag_.DragMode(); }
    QString EditorTitle;
    QString DocumentName;
    int NewPosterCount = 0;
    TGifPicture ExportGif;
    // The copy of the last export that is saved.
    TGifPicture tm1;

    FrameStore ImgLst;
    // The frame the background image shows.
    Bitmap backimg;
    MemoState m1;

    struct Shape {
        QRect bounds;
        bool visible = false;
        std::uint64_t order = 0;
    };
    Shape s1;
    CheckState CheckBox1;
    CheckState CheckBox2{false, false};
    bool Button2Enabled = true;
    bool Button3Enabled = true;
    bool GlyphButtonsEnabled = false;
    int GlyphButtonDown = 0;
    bool UpDown1Enabled = false;
    int UpDown1Position = 0;
    bool Timer1Enabled = false;
    QString Caption;

    // Panel1: the poster with a 2-pixel border all round.
    QSize PanelSize() const { return QSize(PosterWidth + 4, PosterHeight + 4); }
    // The box in slot, when the slot holds a live box.
    Ttextbar* LiveBox(int slot) const;
    Ttextbar* Selected() const { return LiveBox(SelectedBox); }
    // The live boxes in slot order.
    std::vector<const Ttextbar*> LiveBoxes() const;
    const QString& ProgramFolder() const { return programFolder_; }
    SelectionDrag::Zone CursorZone() const { return cursor_; }
    SelectionDrag::Zone CursorAt(int x, int y) const;

    // Hooks --------------------------------------------------------------------------
    // After every command that changed what the form shows.
    std::function<void()> Changed;
    // Every time the caption is set, also to the text it already has: another program
    // may have retitled the window meanwhile.
    std::function<void(const QString&)> CaptionSet;
    // The font dialog: starts with the memo font; nothing when cancelled.
    std::function<std::optional<MemoFont>(const MemoFont&)> ChooseFont;
    // Long work (the export) begins and ends.
    std::function<void(bool)> Busy;

private:
    void SetCaption(const QString& caption);
    void Notify();
    std::uint64_t NextOrder() { return ++order_; }
    void ReplaceImage(Ttextbar& box, const QRect& bounds);
    void BringShapeToFront() { s1.order = NextOrder(); }
    void ReplaceFrames(FrameStore frames);
    void StopTimer() { Timer1Enabled = false; }
    void StartTimer() { Timer1Enabled = FrameCount > 0; }
    void ErrorBox(const QString& text);
    void InfoBox(const QString& text);
    bool Confirm(const QString& text);
    QString Folder(const QString& name) const;

    Dialogs& dialogs_;
    QString programFolder_;
    SelectionDrag drag_;
    SelectionDrag::Zone cursor_ = SelectionDrag::Zone::SizeAll;
    std::uint64_t order_ = 0;
    int glyphFontId_ = -1;
};

} // namespace korva
