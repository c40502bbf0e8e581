// A file written whole or not at all.
//
// The bytes go to a new temporary file beside the file ("name.tmp-XXXXXX", created
// exclusively and locked while it is written), which is renamed over it once complete, so a
// failed or killed write never leaves the file half-written. A file that is replaced is synced
// to disk before the rename, so that a crash or a power cut cannot leave it empty either; a new
// file is not synced, as cp does not, because there is nothing older to lose. A replaced file
// keeps its mode, and its owner and group where the process may set them. A link is written
// through: its target is replaced, not the link. A folder (EISDIR) and a file whose owner may
// not write it (EACCES, also for root) are refused.
//
// Temporary files that a killed writer left beside the file (unlocked, since a lock ends with
// its process) are removed when the next write of the same file opens. A temporary file stays
// locked until it is renamed, also after its data is written and closed.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class SafeFile : public QIODevice
{
public:
    explicit SafeFile(const QString &path, QObject *parent = nullptr);
    // Removes the temporary file unless it was committed.
    ~SafeFile() override;

    // Where the folder takes no new file (no right to create one) but the file itself may be
    // written, write the file in place instead, and sync it. The bytes up to the first one that
    // differs are left as they are; there the old rest is cut off and the new rest written. A
    // crash during that write leaves the file cut short, a beginning of the new content, which
    // keeps at least the part that did not change. Off by default.
    void setDirectWriteFallback(bool enabled) { m_directWriteFallback = enabled; }
    // Written in place, the file shows it is unfinished while it differs from both the old and
    // the new content: before the first change, marker replaces the file's first bytes and is
    // synced; the new first bytes are put back only once the rest of the new content is synced.
    // A crash then leaves either the old content, the new, or a file that begins with marker,
    // which a reader can tell from a whole one. Empty (the default): no marker.
    void setDirectWriteMarker(const QByteArray &marker) { m_marker = marker; }
    // Whether the open file is written in place.
    bool isDirectWrite() const { return m_direct; }

    // WriteOnly only. False when the file cannot be written; systemError() says why.
    bool open(OpenMode mode) override;
    // Ends the writing: the data synced where a file is replaced, the file closed. False when the
    // data did not reach the disk in full (ENOSPC, EIO, ...). commit() does it where it was not
    // done before.
    bool finishWrite();
    // Puts the file in place. False when it cannot, the file then left as it was (or, written
    // in place, as far as it got).
    bool commit();
    // Gives the write up; the file stays as it was.
    void close() override;
    bool isSequential() const override { return true; }

    // The error number of the last failure.
    int systemError() const { return m_error; }

    // The name pattern of the temporary files, for tests: the file's name and this suffix.
    static bool isTemporaryNameOf(const QByteArray &fileName, const QByteArray &candidate);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // All of the data, or -1 on the first failure (a full disk: ENOSPC).
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int error);
    bool openTemporary();
    bool openDirect();
    qint64 writeInPlace(const char *data, qint64 size);
    bool beginChange();
    void removeLeftovers() const;
    void unlock();
    void discard();

    QByteArray m_target; // the file that is written, links resolved
    QByteArray m_temporary;
    int m_fd = -1;
    int m_lockFd = -1; // holds the temporary file's lock until it is renamed or removed
    int m_error = 0;
    bool m_directWriteFallback = false;
    bool m_direct = false;
    bool m_comparing = false; // written in place, and no byte differed from the old ones yet
    qint64 m_written = 0; // written in place: the bytes given so far
    QByteArray m_marker;
    QByteArray m_head; // written in place with a marker: the new bytes the marker stands over
    bool m_marked = false; // the marker is in the file
    bool m_finished = false; // written, synced and closed; not yet in place
};
