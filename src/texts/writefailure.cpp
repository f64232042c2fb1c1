/*
 * Turns a system error number into a reason text from the current table, and builds the
 * could-not-write message around a path, adding the reason only when err is non-zero.
 */
#include "texts/writefailure.h"

#include <cerrno>
#include <cstring>

#include <QDir>

#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

QString WriteFailureReason(int err)
{
    switch (err) {
    case ENOSPC: return UiTexts().Text(msg::WriteNoRoom);
    case EDQUOT: return UiTexts().Text(msg::WriteQuota);
    case ENAMETOOLONG: return UiTexts().Text(msg::WriteNameTooLong);
    case EACCES:
    case EPERM: return UiTexts().Text(msg::WriteNoPermission);
    case EROFS: return UiTexts().Text(msg::WriteReadOnly);
    case ENOENT:
    case ENOTDIR: return UiTexts().Text(msg::WriteNoFolder);
    case EISDIR: return UiTexts().Text(msg::WriteIsFolder);
    case EFBIG: return UiTexts().Text(msg::WriteTooLarge);
    case EIO: return UiTexts().Text(msg::WriteDeviceError);
    // An error with no slot of its own is described by strerror's text, decoded from the local
    // 8-bit encoding and placed in the WriteFailedBecause format.
    default: return UiTexts().Format(msg::WriteFailedBecause, {QString::fromLocal8Bit(std::strerror(err))});
    }
}

QString NotWrittenText(const QString& path, int err)
{
    const QString shown = QDir::toNativeSeparators(path);
    return err != 0 ? UiTexts().Format(msg::UnableToWriteBecause, {shown, WriteFailureReason(err)})
                    : UiTexts().Format(msg::UnableToWrite, {shown});
}

} // namespace korva
