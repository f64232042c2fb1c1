#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// The U-disk candidates: writable mounted volumes whose disk the system reports
// as removable. Fixed disks, network shares and memory file systems never appear.
class RemovableDrives {
public:
    virtual ~RemovableDrives() = default;
    // Mount points, sorted, each once.
    virtual QStringList MountPoints() const = 0;
};

// Reads the mount table and the block devices' "removable" flags; both places are
// the system's by default, and a folder tree in tests.
class SystemRemovableDrives : public RemovableDrives {
public:
    explicit SystemRemovableDrives(QString mountTable = QStringLiteral("/proc/self/mounts"),
                                   QString blockDevices = QStringLiteral("/sys/block"));
    QStringList MountPoints() const override;

private:
    bool IsRemovableDevice(const QString& device) const;

    QString mountTable_;
    QString blockDevices_;
};

// Undoes the octal escapes of a mount table field ("\040" for a space).
QString UnescapeMountField(const QByteArray& field);

} // namespace korva
