// How much memory a call takes at its peak: the call runs in a child process, whose highest
// resident size the system keeps, so nothing it leaves behind or frees early hides its peak.
#pragma once

#include <QFile>
#include <QList>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ResidentGrowth {

// AddressSanitizer keeps freed memory aside and reserves terabytes of address space: neither
// the peak nor a cap on the address space means anything there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Measurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Measurable = false;
#else
constexpr bool Measurable = true;
#endif
#else
constexpr bool Measurable = true;
#endif

// Field field of /proc/self/statm, in bytes (0: the address space, 1: resident); -1 on failure.
inline qint64 statmBytes(int field)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > field ? fields[field].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// How far the resident memory rises above where it stood while the call runs in a child
// process; -1 where that fails, or where the child does not end normally. The child's address
// space may grow by at most maxGrowth bytes, so a call that would take far more fails there
// (an allocation that fails ends the child) instead of pressing on the machine.
inline qint64 of(const std::function<void()> &call, qint64 maxGrowth)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The test framework's handlers of a crash are no use in the child: a failed allocation
        // or an overflowing stack ends it at once.
        for (const int crash : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            ::signal(crash, SIG_DFL);
        const qint64 space = statmBytes(0);
        const rlimit cap {rlim_t(space + maxGrowth), rlim_t(space + maxGrowth)};
        const qint64 before = statmBytes(1);
        if (space < 0 || before < 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(1);
        try {
            call();
        } catch (...) {
            ::_exit(1);
        }
        rusage usage {};
        qint64 growth = -1;
        // In kilobytes on Linux. The system's counts of resident pages may lag by a few pages,
        // so a call that takes next to nothing can seem to give some back.
        if (::getrusage(RUSAGE_SELF, &usage) == 0)
            growth = qMax<qint64>(0, qint64(usage.ru_maxrss) * 1024 - before);
        const bool sent = ::write(channel[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    qint64 growth = -1;
    if (child < 0 || ::read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(channel[0]);
    int status = 0;
    if (child > 0
        && (::waitpid(child, &status, 0) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0))
        growth = -1;
    return growth;
}

} // namespace ResidentGrowth
