#pragma once

#include <cstdint>

#include <QString>

#include "platform/font.h"

namespace korva {

// A box font in the terms of a Windows logical font, as templates and the export
// keep it. A nonzero width marks the stretch mode.
struct LogicalFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 100;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    // At most 31 code-page-936 bytes, as the face name field holds with its terminator.
    QString faceName;

    bool operator==(const LogicalFont&) const = default;

    // Bold is weight 700; anything else is kept as 100.
    static constexpr int Bold = 700;
    static constexpr int NotBold = 100;

    // The painter's font for this logical font.
    Font ToFont() const;
    // The face name cut to what the logical font's face field holds.
    static QString FaceField(const QString& name);
};

} // namespace korva
