// Runs a stretch of a test as an ordinary user. As root, permission bits are not enforced, so
// the process takes the ids of "nobody" for a while, keeping root as its saved id to return to.
#pragma once

#include <unistd.h>

class Unprivileged
{
public:
    Unprivileged()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_switched = ::setresgid(65534, 65534, 0) == 0 && ::setresuid(65534, 65534, 0) == 0;
        m_ok = m_switched;
    }
    ~Unprivileged()
    {
        if (m_switched) {
            // The user id first: only root may take back the group id.
            [[maybe_unused]] const int u = ::setresuid(0, 0, 0);
            [[maybe_unused]] const int g = ::setresgid(0, 0, 0);
        }
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
};
