/*
 * Lists writable mount points whose device the block-device tree flags as removable. MountPoints
 * reads the mount table, skips read-only entries, unescapes the device and mount fields, and asks
 * IsRemovableDevice, which resolves the device to its kernel name, finds its disk folder (the name
 * itself, or the folder holding it as a partition) and reads that disk's removable flag.
 */
#include "platform/removabledrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korva {

SystemRemovableDrives::SystemRemovableDrives(QString mountTable, QString blockDevices)
    : mountTable_(std::move(mountTable)), blockDevices_(std::move(blockDevices))
{
}

QString UnescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three octal digits after the backslash: in "a\040b" (size 6), at i=1 the test 4<6
        // holds and one space replaces four bytes; a backslash without three digits is copied as
        // is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = true;
            for (char c : digits)
                ok = ok && c >= '0' && c <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool SystemRemovableDrives::IsRemovableDevice(const QString& device) const
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // /dev/disk/by-label/... and similar links lead to the kernel's name.
    QString real = QFileInfo(device).canonicalFilePath();
    if (real.isEmpty())
        real = device;
    const QString name = QFileInfo(real).fileName();
    if (name.isEmpty())
        return false;
    const QDir blocks(blockDevices_);
    QString disk;
    // A whole disk such as sda has sda/removable itself; a partition such as sda1 does not, so the
    // loop looks for the disk folder that holds sda1.
    if (QFileInfo::exists(blocks.filePath(name + QStringLiteral("/removable")))) {
        disk = name;
    } else {
        // A partition lives in its disk's folder.
        const QStringList disks = blocks.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
        for (const QString& d : disks)
            if (QFileInfo(blocks.filePath(d + QLatin1Char('/') + name)).isDir()) {
                disk = d;
                break;
            }
    }
    if (disk.isEmpty())
        return false;
    QFile flag(blocks.filePath(disk + QStringLiteral("/removable")));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    // Only a flag that trims to exactly "1" counts; an unreadable flag counts as not removable.
    return flag.read(16).trimmed() == "1";
}

QStringList SystemRemovableDrives::MountPoints() const
{
    QStringList points;
    QFile table(mountTable_);
    if (!table.open(QIODevice::ReadOnly))
        return points;
    // The mount table is small; a bound keeps a strange file from costing much.
    const QByteArray text = table.read(1 << 20);
    for (const QByteArray& line : text.split('\n')) {
        // simplified folds runs of whitespace, so single-space splitting gives device, mount
        // point, type and options.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        const QList<QByteArray> options = fields[3].split(',');
        if (options.contains("ro"))
            continue;
        if (!IsRemovableDevice(UnescapeMountField(fields[0])))
            continue;
        points.append(UnescapeMountField(fields[1]));
    }
    points.sort();
    points.removeDuplicates();
    return points;
}

} // namespace korva
