// A buffer that refuses every write once it holds a given number of bytes.
#pragma once

#include <QBuffer>

class FailDevice : public QBuffer
{
public:
    explicit FailDevice(qint64 capacity, QObject *parent = nullptr)
        : QBuffer(parent)
        , m_capacity(capacity)
    { }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 room = m_capacity - size();
        if (room <= 0)
            return -1;
        return QBuffer::writeData(data, qMin(room, length));
    }

private:
    qint64 m_capacity;
};
