#pragma once

#include <initializer_list>
#include <span>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva {

// The printf subset that the UI texts use as format strings, handled without
// printf, so a text read from a file can never reach the C library's formatter.
//
// Conversions: "%d" and "%.Nd" (integer, at least N digits), "%s" and "%.Ns" (text,
// at most N characters), "%f" and "%.Nf" (fixed point, N decimals, 6 by default),
// with N of one or two digits; "%%" is a percent sign. Any other '%' is not a
// conversion.

// The conversions of a format text in order, each as written ("%.2d"); false when
// the text holds a '%' that starts no conversion.
bool FormatConversions(QStringView format, QStringList* conversions = nullptr);

// Whether a replacement may stand in for the reference text wherever that is used
// as a format: the same conversions, in the same order and written the same way,
// and no stray '%'.
bool SamePlaceholders(QStringView reference, QStringView replacement);

// Fills the conversions from args in order. A missing argument counts as 0 or as an
// empty text; a stray '%' is copied as it stands.
QString FormatText(QStringView format, std::span<const QVariant> args);
inline QString FormatText(QStringView format, std::initializer_list<QVariant> args)
{
    return FormatText(format, std::span<const QVariant>(args.begin(), args.size()));
}

} // namespace korva
