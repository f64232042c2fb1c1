#pragma once

// Names that are no regular file, to give where a user's file is asked for: a pipe, a
// socket, a folder and the device /dev/zero (through a link of the name). Nothing
// writes to the pipe: a path that opens it as a file waits there for a writer. Once a
// test has run past its patience one stands by and lets such a wait go, and says how
// often it did: a path that would hang fails its test instead.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/waituntil.h"

namespace korva::test {

class SpecialFiles {
public:
    struct Entry {
        const char* what;
        QString path;
    };

    // Each named `name` (a file name, or a path under a folder: "config/a.ini") in a
    // folder of its own.
    explicit SpecialFiles(const QString& name)
    {
        const auto place = [&](const char* what) {
            const QString path = QDir(dir_.filePath(QLatin1String(what))).filePath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            return path;
        };
        pipe_ = place("pipe");
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe_).constData(), 0600), 0);
        entries_.push_back({"a pipe", pipe_});

        const QString socketPath = place("socket");
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(socketPath);
        if (socket_ >= 0 && encoded.size() < qsizetype(sizeof address.sun_path)) {
            std::copy(encoded.begin(), encoded.end(), address.sun_path);
            if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                entries_.push_back({"a socket", socketPath});
        }

        const QString folder = place("folder");
        QDir().mkpath(folder);
        entries_.push_back({"a folder", folder});
        // The device under the name asked for, as a link.
        const QString device = place("device");
        if (QFile::link(QStringLiteral("/dev/zero"), device))
            entries_.push_back({"a device", device});

        writer_ = std::thread([this] {
            {
                std::unique_lock lock(mutex_);
                if (ended_.wait_for(lock, kPatience, [this] { return done_.load(); }))
                    return;
            }
            const QByteArray name = QFile::encodeName(pipe_);
            while (!done_) {
                // Opens only while a reader has the pipe open.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++released_;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~SpecialFiles()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        writer_.join();
        if (socket_ >= 0)
            ::close(socket_);
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    // Waits on the pipe that had to be let go.
    int Released() const { return released_; }

private:
    QTemporaryDir dir_;
    QString pipe_;
    int socket_ = -1;
    std::vector<Entry> entries_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::atomic<bool> done_{false};
    std::atomic<int> released_{0};
    std::thread writer_;
};

} // namespace korva::test
