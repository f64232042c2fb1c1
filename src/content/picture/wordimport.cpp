#include "content/picture/wordimport.h"

namespace korva {

std::optional<RtfWriter::Document> ImportWordDocument(const QString& path)
{
    (void)path;
    return std::nullopt;
}

} // namespace korva
