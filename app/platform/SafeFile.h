// A file written whole or not at all.
//
// The bytes go to a new temporary file beside the file ("name.XXXXXX", created exclusively),
// which is renamed over it once complete, so a failed or killed write never leaves the file
// half-written. A file that is replaced is synced to disk before the rename, so that a crash or
// a power cut cannot leave it empty either; a new file is not synced, as cp does not, because
// there is nothing older to lose. A replaced file keeps its mode, and its owner and group where
// the process may set them. A link is written through: its target is replaced, not the link.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class SafeFile
{
public:
    explicit SafeFile(const QString &path);
    // Removes the temporary file unless it was committed.
    ~SafeFile();

    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Creates the temporary file. False when it cannot be made; error() says why.
    bool open();
    // Writes all of the data; false on the first failure (a full disk: ENOSPC).
    bool write(QByteArrayView data);
    // Puts the file in place. False when it cannot, the file then left as it was.
    bool commit();

    // The error number of the last failure.
    int error() const { return m_error; }

private:
    bool fail(int error);
    void discard();

    QByteArray m_target; // the file that is written, links resolved
    QByteArray m_temporary;
    int m_fd = -1;
    int m_error = 0;
};
