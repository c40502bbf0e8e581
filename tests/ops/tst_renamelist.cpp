// The rename list as it is read: encodings by byte-order mark, line ends, a NUL, lines beyond
// the path limit, the file that cannot be read and what is not a regular file.
#include "ops/RenameList.h"
#include "platform/AppError.h"

#include "TestFiles.h"
#include "Unprivileged.h"
#include "WaitingFifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        out.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return out;
}

} // namespace

class TestRenameList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void fileThatCannotBeRead_data();
    void fileThatCannotBeRead();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
};

void TestRenameList::decode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QByteArray>>("lines");
    using Lines = QList<QByteArray>;
    const QString accented =
            QString::fromUtf8("/d/\xC3\xA9t\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x98\x80");
    const QByteArray accentedUtf8 = accented.toUtf8();

    QTest::newRow("empty file") << QByteArray() << Lines {};
    QTest::newRow("one line, no line end") << QByteArray("/a") << Lines {"/a"};
    QTest::newRow("a line end at the end adds no line") << QByteArray("/a\r\n") << Lines {"/a"};
    QTest::newRow("CR LF, lone CR, lone LF")
            << QByteArray("/a\r\n/b\r/c\n/d") << Lines {"/a", "/b", "/c", "/d"};
    QTest::newRow("LF CR is two line ends") << QByteArray("/a\n\r/b") << Lines {"/a", "", "/b"};
    QTest::newRow("empty lines in the middle stay")
            << QByteArray("/a\r\n\r\n\n/b\r\n") << Lines {"/a", "", "", "/b"};
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << Lines {"", ""};
    QTest::newRow("blanks and quotes kept")
            << QByteArray(" /a \t\r\n\"/b\"") << Lines {" /a \t", "\"/b\""};
    QTest::newRow("NUL ends the text")
            << QByteArray("/a\r\n/b\0/c\r\n/d", 13) << Lines {"/a", "/b"};
    QTest::newRow("NUL first") << QByteArray("\0/a", 3) << Lines {};
    QTest::newRow("UTF-8 mark not in the first line")
            << QByteArray("\xEF\xBB\xBF" + accentedUtf8 + "\r\n/b") << Lines {accentedUtf8, "/b"};
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << Lines {};
    QTest::newRow("8-bit bytes taken as they are")
            << QByteArray("/x/\xE9t\xE9\n/y/\xFF") << Lines {"/x/\xE9t\xE9", "/y/\xFF"};
    QTest::newRow("UTF-16 LE") << utf16(accented + u"\r\n/b\r/c\n"_s, true)
                               << Lines {accentedUtf8, "/b", "/c"};
    QTest::newRow("UTF-16 BE") << utf16(accented + u"\r\n\r\n/b"_s, false)
                               << Lines {accentedUtf8, "", "/b"};
    QTest::newRow("UTF-16 NUL ends the text")
            << utf16(u"/a\n/b"_s + QChar(0) + u"/c"_s, true) << Lines {"/a", "/b"};
    QTest::newRow("UTF-16 mark alone") << QByteArray("\xFF\xFE") << Lines {};
    // A UTF-16 text whose low bytes include 0x0A or 0x0D is not split there.
    QTest::newRow("UTF-16 units holding 0A and 0D bytes")
            << utf16(QString(QChar(0x0A0D)) + QChar(0x0D0A) + u"\n/b"_s, true)
            << Lines {QString(QChar(0x0A0D)).append(QChar(0x0D0A)).toUtf8(), "/b"};

    // A line beyond the longest path keeps one byte more than it: still too long for the system,
    // and nothing further is held.
    const qsizetype limit = 4095;
    QCOMPARE(RenameList::MaxLineBytes, limit + 1);
    const QByteArray longest = "/" + QByteArray(limit - 1, 'a');
    const QByteArray longer = "/" + QByteArray(3 * limit, 'b');
    QTest::newRow("the longest path kept whole")
            << QByteArray(longest + "\n/c") << Lines {longest, "/c"};
    QTest::newRow("a longer line cut one byte beyond the limit")
            << QByteArray("/a\r\n" + longer + "\r\n/c")
            << Lines {"/a", longer.first(limit + 1), "/c"};
    const QString accentedLine = u'/' + QString(limit, QChar(0xE9));
    QTest::newRow("UTF-16: a longer line cut by its bytes")
            << utf16(accentedLine + u"\n/c"_s, true)
            << Lines {accentedLine.toUtf8().first(limit + 1), "/c"};
    // U+1F600 takes four bytes, the first of them the last byte kept.
    QTest::newRow("UTF-16: a pair of surrogates across the cut")
            << utf16(QString(limit, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + u"y"_s, false)
            << Lines {QByteArray(limit, 'x') + "\xF0"};
}

void TestRenameList::decode()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(RenameList::decode(data), lines);
}

void TestRenameList::fileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"missing"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"folder"_s << u"Is a directory"_s;
    QTest::newRow("no right to read it") << u"unreadable"_s << u"Permission denied"_s;
}

void TestRenameList::fileThatCannotBeRead()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString name = what == "folder"_L1 ? u"sub"_s : u"list.txt"_s;
    if (what == "folder"_L1)
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (what == "unreadable"_L1) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/a\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    }
    // The ordinary user may enter the folder, and no more.
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFileDevice::ExeOwner | QFileDevice::ReadOwner
                                          | QFileDevice::WriteOwner | QFileDevice::ExeOther));
    Unprivileged user;
    if (!user.ok())
        QSKIP("cannot run as an ordinary user");
    // A relative name is quoted with its full path.
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    try {
        RenameList::read(name);
        QDir::setCurrent(old);
        QFAIL("the list was read");
    } catch (const AppError &error) {
        QDir::setCurrent(old);
        QCOMPARE(error.message(),
                 u"Cannot open file \""_s + dir.filePath(name) + u"\". "_s + reason);
    }
}

void TestRenameList::onlyARegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: the list is read
    const QString notRegular = u"Not a regular file"_s;
    QTest::newRow("a FIFO") << u"fifo"_s << notRegular;
    QTest::newRow("a link to a FIFO") << u"link to fifo"_s << notRegular;
    QTest::newRow("a device") << u"device"_s << notRegular;
    QTest::newRow("a socket") << u"socket"_s << notRegular;
    QTest::newRow("a link to a folder") << u"link to folder"_s << u"Is a directory"_s;
    QTest::newRow("a link to a regular file") << u"link to file"_s << QString();
}

// Nothing but a regular file is read, and nothing is waited for: a FIFO without a writer would
// hold the open for good, a device could be read for ever.
void TestRenameList::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.txt"_s);
    TestFiles::writeContent(file, "/a\r\n/b\r\n");
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    // Destroyed before the folder: its writer may still wait for a reader.
    WaitingFifo fifo(dir.filePath(u"fifo"_s), "/from/the/fifo\n");
    QVERIFY(fifo.ok());

    QString path = dir.filePath(u"chosen"_s);
    if (kind == "fifo"_L1) {
        path = dir.filePath(u"fifo"_s);
    } else if (kind == "device"_L1) {
        // Empty when read; any device is refused alike, so no test has to read /dev/zero.
        path = u"/dev/null"_s;
    } else if (kind == "socket"_L1) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::close(fd);
        QCOMPARE(bound, 0);
    } else {
        const QString target = kind.sliced(8); // after "link to "
        QVERIFY(QFile::link(dir.filePath(target == "file"_L1 ? u"list.txt"_s : target), path));
    }

    try {
        const QList<QByteArray> lines = RenameList::read(path);
        QVERIFY2(reason.isEmpty(), qPrintable(u"read: "_s + QString::fromUtf8(lines.join(' '))));
        QCOMPARE(lines, (QList<QByteArray> {"/a", "/b"}));
    } catch (const AppError &error) {
        QCOMPARE(error.message(), u"Cannot open file \""_s + path + u"\". "_s + reason);
    }
}

QTEST_GUILESS_MAIN(TestRenameList)
#include "tst_renamelist.moc"
