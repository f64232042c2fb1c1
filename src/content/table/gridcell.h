/*
 * Declares the ordinary cell. It stores its own text, user value, image, format, colours, font and
 * margin, and it tracks the in-place edit window opened by Edit.
 */
#pragma once

#include <memory>

#include "content/table/gridcellbase.h"

namespace korva {

// The grid's ordinary cell: text, user value, format, colours, an own font or none,
// margin, and the in-place edit while one is open. Values left at "default" (-1,
// CLR_DEFAULT, no font) come from the default cell.
class CGridCell : public CGridCellBase {
public:
    CGridCell() = default;
    ~CGridCell() override;

    void SetText(const QString& text) override { text_ = text; }
    void SetImage(int image) override { image_ = image; }
    void SetData(std::intptr_t data) override { data_ = data; }
    void SetFormat(unsigned format) override { format_ = format; }
    void SetTextColor(ColorRef color) override { textColor_ = color; }
    void SetBackColor(ColorRef color) override { backColor_ = color; }
    void SetFont(const LOGFONT* font) override;
    void SetMargin(int margin) override { margin_ = margin; }
    void SetGrid(GridData* grid) override { grid_ = grid; }

    QString GetText() const override { return text_; }
    int GetImage() const override { return image_; }
    std::intptr_t GetData() const override { return data_; }
    // This is resolved through the default cell, so callers see the inherited format when none is
    // set.
    unsigned GetFormat() const override;
    // Returned as stored, CLR_DEFAULT included. Draw resolves it against the default cell.
    ColorRef GetTextColor() const override { return textColor_; }
    ColorRef GetBackColor() const override { return backColor_; }
    const LOGFONT* GetFont() const override;
    Font GetFontObject() const override;
    GridData* GetGrid() const override { return grid_; }
    GridEditWindow* GetEditWindow() const override { return editWindow_; }
    int GetMargin() const override;
    // CopyFrom uses this to leave the copy's font unset as well.
    bool IsDefaultFont() const override { return !font_; }
    bool IsEditing() const override { return editing_; }

    void Reset() override;
    bool Edit(int row, int col, const Rect& rect, QPoint point, int id, EditStart start) override;
    void EndEdit() override;
    void OnEndEdit() override;

protected:
    QString text_;
    std::intptr_t data_ = 0;
    // -1 means no image.
    int image_ = -1;
    // unsigned(-1) marks an unset format. GetFormat then asks the default cell.
    unsigned format_ = unsigned(-1);
    ColorRef textColor_ = CLR_DEFAULT;
    ColorRef backColor_ = CLR_DEFAULT;
    // Null means the cell draws with the default cell's font.
    std::unique_ptr<LOGFONT> font_;
    // -1 marks an unset margin. GetMargin then asks the default cell.
    int margin_ = -1;
    // Set only when Edit got a window. OnEndEdit clears it together with editWindow_.
    bool editing_ = false;
    GridData* grid_ = nullptr;
    GridEditWindow* editWindow_ = nullptr;
};

} // namespace korva
