#pragma once

#include <vector>

#include <QByteArray>

namespace korva {

// A section of a language file: its header line and the slots that its value lines
// fill, line 1 first.
struct TextSection {
    QByteArray name;
    std::vector<int> lineSlots;
};

// The 67 sections in the order the reader tests a line against them.
const std::vector<TextSection>& TextSections();

} // namespace korva
