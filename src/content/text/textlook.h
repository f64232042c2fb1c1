#pragma once

#include <cstdint>

#include <QString>

namespace korva {

// The most bytes (code page 936) of text an area takes, from a text file opened into
// its pane or from a project file.
constexpr int MaxAreaTextBytes = 1 << 20;

// The text and its look, the fields the three text kinds share and their panes
// edit alike. Each kind sets its own defaults in its constructor.
struct TextLook {
    QString Text;               // line ends as "\r\n"
    std::int32_t CharWidth = 8; // width passed to the font; 0 takes the face's own
    std::int32_t CharHeight = 16;
    std::int32_t Weight = 200;  // 0..1000, 600 and above drawn bold
    QString FaceName;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::int32_t TextColor = 255; // GDI colour value

    bool operator==(const TextLook&) const = default;
};

} // namespace korva
