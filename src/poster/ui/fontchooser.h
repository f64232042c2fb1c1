#pragma once

#include <optional>

#include "poster/postereditor.h"

class QWidget;

namespace korva {

// The box font dialog: scalable fonts only, with underline, strike-out and the text
// colour; starts with the memo font and gives the chosen one, or nothing on Cancel.
class FontChooser {
public:
    static std::optional<MemoFont> Choose(QWidget* parent, const MemoFont& start);

    // Sizes: a memo font height in pixels and a point size at the logical inch.
    static int PointSizeOf(int height);
    static int HeightOf(int pointSize);
};

} // namespace korva
