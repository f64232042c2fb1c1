/*
 * Lists process ids from a /proc-like folder and reads each process's executable link. Ids scans
 * the folder, keeps the names ProcessId accepts and sorts them; Executable resolves root/pid/exe
 * with readlink into a PATH_MAX buffer.
 */
#include "platform/processlist.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace korva {

namespace {

// A process folder's name: digits only, no leading zero.
std::optional<qint64> ProcessId(const char* name)
{
    if (name[0] < '1' || name[0] > '9')
        return std::nullopt;
    qint64 pid = 0;
    for (const char* p = name; *p; ++p) {
        // The bound keeps pid * 10 + 9 from overflowing, so a name too long for a qint64 (say 20
        // digits) is refused instead of wrapping.
        if (*p < '0' || *p > '9' || pid > (LLONG_MAX - 9) / 10)
            return std::nullopt;
        pid = pid * 10 + (*p - '0');
    }
    return pid;
}

} // namespace

ProcessList::ProcessList(QString root) : root_(QFile::encodeName(std::move(root))) {}

std::vector<qint64> ProcessList::Ids() const
{
    std::vector<qint64> ids;
    DIR* dir = opendir(root_.constData());
    if (!dir)
        return ids;
    while (const dirent* entry = readdir(dir)) {
        if (const auto pid = ProcessId(entry->d_name))
            ids.push_back(*pid);
    }
    closedir(dir);
    // readdir returns entries in no set order, so sorting gives the ascending list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<QString> ProcessList::Executable(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray link = root_ + '/' + QByteArray::number(pid) + "/exe";
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    // readlink writes no terminating null, so the buffer is truncated to the n bytes it returned.
    const ssize_t n = readlink(link.constData(), target.data(), std::size_t(target.size()));
    // A full buffer may be a cut-off target; a real executable path is never that long.
    if (n <= 0 || n >= target.size())
        return std::nullopt;
    target.truncate(n);
    return QFile::decodeName(target);
}

} // namespace korva
