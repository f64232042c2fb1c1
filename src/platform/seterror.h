#pragma once

#include <QString>

namespace korva {

// Why something failed, for a caller that asked (error may be null).
inline void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace korva
