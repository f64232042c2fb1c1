#pragma once

#include <QString>

namespace korva {

class ArchiveException;

// Why the archive could not read `fileName`, in the language shown, where its message
// is one of the archive's own texts for that file; any other message as it stands.
QString ArchiveFailureText(const ArchiveException& e, const QString& fileName);

// That `fileName` could not be opened, in the language shown.
QString OpenFailedText(const QString& fileName);

// What the GIF reader said, in the language shown; a message it does not know (one
// already told in the language shown) as it stands.
QString GifReaderText(const QString& message);

} // namespace korva
