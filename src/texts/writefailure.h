#pragma once

#include <QString>

namespace korva {

// Why a file could not be written, from the system's error number, in the language
// shown: the reason msg::FileNotSaved gives. An error without a text of its own is
// told in the system's words.
QString WriteFailureReason(int err);

} // namespace korva
