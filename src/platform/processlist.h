#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace korva {

// The running processes, read from /proc (or a folder laid out like it, for tests).
// A process counts only when its executable link can be read: that stands in for
// its first module, and it fails for processes of other users, for ones that have
// ended and for zombies. The lists are complete, however many processes run.
class ProcessList {
public:
    explicit ProcessList(QString root = QStringLiteral("/proc"));

    // The ids of every process folder, ascending.
    std::vector<qint64> Ids() const;
    // The process's executable, or nothing when its link cannot be read.
    std::optional<QString> Executable(qint64 pid) const;
    bool Running(qint64 pid) const { return Executable(pid).has_value(); }

private:
    QByteArray root_;
};

} // namespace korva
