#pragma once

#include <optional>

#include <QString>

#include "content/picture/rtfwriter.h"

namespace korva {

// Word documents, and RTF that the editors did not write, read through a word
// processor. Nothing when no converter is there, it fails or it takes too long.
std::optional<RtfWriter::Document> ImportWordDocument(const QString& path);

} // namespace korva
