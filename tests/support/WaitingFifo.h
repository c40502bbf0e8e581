// A FIFO with a writer waiting for a reader. Code that opens it to read, and would wait there for
// a writer, gets the writer's bytes and an end instead, so a test that expects the FIFO refused
// fails where it is read rather than hanging. A writer still waiting at the end is released by a
// reader of the FIFO's own.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class WaitingFifo
{
public:
    WaitingFifo(const QString &path, const QByteArray &content)
        : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            return;
        m_writer = std::thread([path = m_path, content] {
            // A reader that has gone again makes the write fail (EPIPE) rather than end the test.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            [[maybe_unused]] const ssize_t written =
                    ::write(fd, content.constData(), size_t(content.size()));
            ::close(fd);
        });
    }
    ~WaitingFifo()
    {
        if (!m_writer.joinable())
            return;
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    WaitingFifo(const WaitingFifo &) = delete;
    WaitingFifo &operator=(const WaitingFifo &) = delete;

    bool ok() const { return m_writer.joinable(); }

private:
    QByteArray m_path;
    std::thread m_writer;
};
