// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe (FIFO) that a test puts where the program reads a file, with a
// deadline for the test. open() of a FIFO for reading waits for a writer, so
// code that opens it as a file hangs there. From the deadline on, a thread of
// its own keeps opening the pipe for writing and closing it again, which lets
// every such open return (and its read see the end of the file), and notes
// that it had to: a test that checks released() fails instead of hanging.
class NamedPipe {
public:
    explicit NamedPipe(const QString& path,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_guard = std::thread([this, deadline] { guard(deadline); });
    }
    ~NamedPipe()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_guard.joinable())
            m_guard.join();
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool isMade() const { return m_made; }
    // Whether someone was still waiting in an open of the pipe at the deadline.
    bool released() const { return m_released; }

private:
    void guard(std::chrono::milliseconds deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_stop; }))
            return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; })) {
            // Succeeds only while a reader has the pipe open.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            }
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_guard;
};
