// File attributes, the drop intake's directory test and folder listing.
//
// Attributes keep the Windows bit values, so a stored entry reads the same wherever it was
// collected. Failures are reported as errno values.
#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace FileSystem {

constexpr quint32 AttributeReadOnly = 0x01;
constexpr quint32 AttributeHidden = 0x02;
constexpr quint32 AttributeSystem = 0x04;
constexpr quint32 AttributeDirectory = 0x10;
constexpr quint32 AttributeArchive = 0x20;
constexpr quint32 AttributeReparsePoint = 0x400;
// What the attribute call returns when they cannot be read; stored as -1.
constexpr quint32 InvalidFileAttributes = 0xFFFFFFFF;

// From lstat (and stat for a link's target): folder 0x10, regular file 0x20, device,
// FIFO or socket 0x04|0x20, link 0x400 plus 0x10 or 0x20 after its target; 0x01 when the
// owner may not write, 0x02 when the name begins with "." (but is not "." or "..").
// A path that the system cannot be given exactly (an embedded NUL, a lone surrogate) fails
// with EINVAL instead of reaching a different file. *error is 0 on success.
quint32 GetFileAttributesW(const QString &path, int *error = nullptr);
// The same for a path given as the system's bytes (PathText::toBytes of the path).
quint32 attributesOfBytes(const QByteArray &path, int *error = nullptr);

// The "not found" kind of failure: the path names nothing. Any other failure (access refused,
// I/O error, a loop of links on the way) leaves open that a folder stands there.
bool isNotFoundFailure(int error);

// Whether the drop intake lists the path as a folder: a link counts only when its target is a
// folder that can be opened; a path whose attributes cannot be read counts unless the failure
// is of the "not found" kind (listing it then decides).
bool isFolderForIntake(const QString &path);
bool isFolderForIntake(const QByteArray &path);

// Raises the process's soft limit of open files to its hard limit (the common soft limit of
// 1,024 is low for a program that walks deep folders and serves drags). True when the soft
// limit is the hard one afterwards.
bool raiseOpenFileLimit();

// Identity of an opened folder: its device and inode.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileId &, const FileId &) = default;
};

inline size_t qHash(const FileId &id, size_t seed = 0)
{
    return qHashMulti(seed, id.device, id.inode);
}

// Lists the names in one folder, in the order the file system returns them, "." and ".."
// left out, hidden entries included. Nothing is read about the entries themselves. The
// folder is closed by close(), by the next open() and on destruction.
class FolderLister
{
public:
    FolderLister() = default;
    ~FolderLister();

    FolderLister(const FolderLister &) = delete;
    FolderLister &operator=(const FolderLister &) = delete;

    // False when the folder cannot be listed; error() then says why.
    bool open(const QString &folder);
    // The folder given as the system's bytes.
    bool openBytes(const QByteArray &folder);
    // An entry of parent by its name, reached from parent's open folder rather than by its
    // whole path. Several threads may open entries of one parent at once.
    bool openEntry(const FolderLister &parent, const char *name);
    // False once no further entry is reported, at the end or on a read error (error() is 0 at
    // the end). Names are decoded with PathText::fromBytes, so they keep their bytes.
    bool next(QString *name);
    // The same giving the name's bytes, valid until the next call; null where next() is false.
    const char *nextName();
    void close();

    // Attributes of the entry that next() returned last, as GetFileAttributesW gives them for
    // the folder's path, a separator and the name; read relative to the open folder, so that
    // deep folders cost no path walk per entry.
    quint32 entryAttributes(int *error = nullptr) const;

    bool isOpen() const { return m_fd >= 0; }
    // Identity of the folder actually opened, after following links; valid while open.
    FileId folderId() const { return m_folderId; }
    int error() const { return m_error; }

private:
    bool adopt(int fd); // a folder just opened, or -1 with errno set

    static constexpr qsizetype BufferSize = 32 * 1024; // as readdir() reads at a time
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer; // kept from one folder to the next
    qsizetype m_read = 0; // bytes of entries in the buffer
    qsizetype m_used = 0; // of them, those gone through
    const char *m_lastNameBytes = nullptr; // valid until the next read
    FileId m_folderId;
    int m_error = 0;
};

} // namespace FileSystem
