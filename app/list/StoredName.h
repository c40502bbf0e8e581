// A row's FileName as the list stores it: the name's 8-bit bytes, which lie in the table's
// NameArena with their length in the 4 bytes before them and a NUL after them. The row holds a
// pointer to them and nothing else, so that a row of the list takes 24 bytes; copies share the
// bytes and must not outlive the arena's clear().
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

class StoredName
{
public:
    // No name: empty.
    constexpr StoredName() = default;

    qsizetype size() const
    {
        if (!m_bytes)
            return 0;
        quint32 size = 0;
        std::memcpy(&size, m_bytes - sizeof(size), sizeof(size));
        return qsizetype(size);
    }
    // Followed by a NUL.
    const char *constData() const { return m_bytes ? m_bytes : ""; }

    QByteArrayView view() const { return QByteArrayView(constData(), size()); }
    operator QByteArrayView() const { return view(); }
    // A copy of the bytes of its own.
    QByteArray toByteArray() const { return view().toByteArray(); }
    bool contains(char c) const { return view().contains(c); }

    friend bool operator==(const StoredName &a, const StoredName &b)
    {
        return a.view() == b.view();
    }

private:
    friend class NameArena;
    explicit StoredName(const char *bytes)
        : m_bytes(bytes)
    { }

    const char *m_bytes = nullptr;
};
