#pragma once

#include <QString>

namespace korva {

// Why a file could not be written, from the system's error number, in the language
// shown: the reason msg::FileNotSaved gives. An error without a text of its own is
// told in the system's words.
QString WriteFailureReason(int err);

// That `path` could not be written (the card data file, its copy on a drive), in the
// language shown: with why where the system said (err), else without.
QString NotWrittenText(const QString& path, int err);

} // namespace korva
