// The paths of one drop, handed from the drop event to WMDropFiles. Paths are fetched one at
// a time, just before each is taken in, and the handle is released exactly once.
#pragma once

#include <QStringList>

#include <functional>

class DropHandle
{
public:
    explicit DropHandle(QStringList paths, std::function<void()> onRelease = {})
        : m_paths(std::move(paths))
        , m_onRelease(std::move(onRelease))
    { }
    ~DropHandle() { release(); }

    DropHandle(const DropHandle &) = delete;
    DropHandle &operator=(const DropHandle &) = delete;

    int count() const { return int(m_paths.size()); }
    QString path(int index) const { return m_paths.value(index); }
    // Later calls do nothing.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_paths.clear();
        if (m_onRelease)
            m_onRelease();
    }

private:
    QStringList m_paths;
    std::function<void()> m_onRelease;
    bool m_released = false;
};
