#pragma once

#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace korva::test {

// A size line of /proc/self/status ("VmSize:", "VmHWM:") in bytes; 0 when not found.
inline std::int64_t ProcessStatusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

} // namespace korva::test
