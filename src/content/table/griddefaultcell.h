#pragma once

#include "content/table/gridcell.h"

namespace korva {

// One of the grid's four default cells (normal, fixed column, fixed row, both): it
// supplies what a cell leaves at default, and the size of new rows and columns,
// measured from its font. It is read-only and keeps no state or user value.
class CGridDefaultCell : public CGridCell {
public:
    CGridDefaultCell();

    void SetData(std::intptr_t) override {}
    void SetState(unsigned) override {}
    unsigned GetState() const override { return state_ | GVIS_READONLY; }
    // Also measures the margin and the default size in the font.
    void SetFont(const LOGFONT* font) override;
    const LOGFONT* GetFont() const override { return font_.get(); }
    Font GetFontObject() const override;

    int GetStyle() const { return style_; }
    void SetStyle(int style) { style_ = style; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }

    // The font that stands for the system's message font.
    static LOGFONT MessageFont();

private:
    int width_ = 30;
    int height_ = 10;
    Font fontObject_;
    int style_ = 0;
};

} // namespace korva
