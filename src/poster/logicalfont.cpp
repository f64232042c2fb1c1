/*
 * Converts a logical font to the painter's Font, and trims a face name to the code-page-936 byte
 * limit of the face field.
 */
#include "poster/logicalfont.h"

#include "platform/textcodec.h"

namespace korva {

Font LogicalFont::ToFont() const
{
    Font f;
    f.face = faceName;
    f.height = height;
    f.width = width;
    f.weight = weight;
    // Any nonzero flag byte means on.
    f.italic = italic != 0;
    f.underline = underline != 0;
    f.strikeOut = strikeOut != 0;
    return f;
}

QString LogicalFont::FaceField(const QString& name)
{
    // 32 bytes with the terminator; a double-byte character is never split.
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is taken whole, so its GBK length is measured as one character.
        if (name[i].isHighSurrogate() && i + 1 < name.size())
            n = 2;
        const QString ch = name.mid(i, n);
        const qsizetype len = GbkLength(ch);
        // Stops at the first character that would pass 31 bytes: after 15 double-byte characters
        // (30 bytes), a 16th would make 32 and is dropped.
        if (bytes + len > 31)
            break;
        bytes += len;
        out += ch;
        i += n - 1;
    }
    return out;
}

} // namespace korva
