// Files written whole: the temporary file beside the target, what is left when a writer died,
// and the write in place where the folder takes no new file.
#include "platform/SafeFile.h"

#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

// Writes the content through SafeFile in one go. commit is reached only if open succeeds and every
// byte was written, so a short write returns false without replacing the file. The fallback and
// marker are set before open, as every test here does.
bool save(const QString &path, const QByteArray &content, bool fallback = false,
          const QByteArray &marker = QByteArray())
{
    SafeFile file(path);
    file.setDirectWriteFallback(fallback);
    file.setDirectWriteMarker(marker);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
            && file.commit();
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void temporaryNames_data();
    void temporaryNames();
    void leftoversOfDeadWritersRemoved();
    void writtenFileKeptUntilRenamed();
    void givenUpWriteLeavesTheFile();
    void directWriteWhereTheFolderTakesNoFile_data();
    void directWriteWhereTheFolderTakesNoFile();
    void directWriteKeepsWhatDidNotChange_data();
    void directWriteKeepsWhatDidNotChange();
};

// A temporary name is the target's name, then ".tmp-", then exactly six letters or digits. Each
// row changes one of these parts, and any change makes the name fail.
void TestSafeFile::temporaryNames_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("ours") << QByteArray("list.dat.tmp-aZ09xY") << true;
    QTest::newRow("a backup") << QByteArray("list.dat.backup") << false;
    QTest::newRow("six letters without the infix") << QByteArray("list.dat.aZ09xY") << false;
    QTest::newRow("too short") << QByteArray("list.dat.tmp-aZ09x") << false;
    QTest::newRow("too long") << QByteArray("list.dat.tmp-aZ09xYz") << false;
    QTest::newRow("not a letter") << QByteArray("list.dat.tmp-aZ09x~") << false;
    QTest::newRow("another file's") << QByteArray("other.dat.tmp-aZ09xY") << false;
}

void TestSafeFile::temporaryNames()
{
    QFETCH(QByteArray, candidate);
    QFETCH(bool, temporary);
    QCOMPARE(SafeFile::isTemporaryNameOf("list.dat", candidate), temporary);
}

// Before it writes, a save removes the leftover temporary files of dead writers of the same
// target, and nothing else.
void TestSafeFile::leftoversOfDeadWritersRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.dat"_s);
    writeContent(path, "old");
    // A writer that died, one that is still writing (it holds its lock), files of the user's
    // own with similar names, a folder, and a leftover of another user.
    writeContent(dir.filePath(u"list.dat.tmp-Dead01"_s), "half");
    writeContent(dir.filePath(u"list.dat.tmp-Busy01"_s), "writing");
    writeContent(dir.filePath(u"list.dat.backup"_s), "the user's");
    writeContent(dir.filePath(u"list.dat.tmp-short"_s), "the user's");
    QVERIFY(QDir(dir.path()).mkdir(u"list.dat.tmp-Folder"_s));
    writeContent(dir.filePath(u"list.dat.tmp-Other1"_s), "another user's");
    // As root, the leftover is handed to uid and gid 65534, so it belongs to another user and must
    // be left alone. Otherwise it is the test user's own file and is removed like Dead01.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(dir.filePath(u"list.dat.tmp-Other1"_s)).constData(),
                         65534, 65534),
                 0);
    // The lock is taken on a separate descriptor and held through the save. A temporary file whose
    // lock is still held belongs to a writer at work, so it is kept.
    const int busy =
            ::open(QFile::encodeName(dir.filePath(u"list.dat.tmp-Busy01"_s)).constData(), O_RDONLY);
    QVERIFY(busy >= 0);
    QCOMPARE(::flock(busy, LOCK_EX), 0);

    QVERIFY(save(path, "new"));
    ::close(busy);

    // Dead01 is gone. The backup, the five-character name and the folder are not temporary files
    // of this target, so they stay.
    QStringList expected {u"list.dat"_s, u"list.dat.backup"_s, u"list.dat.tmp-Busy01"_s,
                          u"list.dat.tmp-Folder"_s, u"list.dat.tmp-short"_s};
    if (root)
        expected.append(u"list.dat.tmp-Other1"_s);
    // Other1 is appended last but sorts before tmp-short, so the list is sorted again before the
    // comparison.
    expected.sort();
    QCOMPARE(entriesOf(dir.path()), expected);
    QCOMPARE(contentOf(path), QByteArray("new"));
}

void TestSafeFile::writtenFileKeptUntilRenamed()
{
    // A second writer of the same file (another running copy) cleans up while the first has
    // written and closed its temporary file but not yet renamed it: the file is still held.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.dat"_s);
    writeContent(path, "old");
    SafeFile first(path);
    QVERIFY(first.open(QIODevice::WriteOnly));
    QCOMPARE(first.write("first"), 5);
    // finishWrite closes the temporary file without renaming it, so the file still sits in the
    // folder while the second save cleans up.
    QVERIFY(first.finishWrite());

    // The second save must not take the first writer's finished file for a leftover, because the
    // first writer still holds it. The second save renames its own file first.
    QVERIFY(save(path, "second"));
    QCOMPARE(contentOf(path), QByteArray("second"));
    // The later commit replaces the second writer's content, and neither temporary file remains.
    QVERIFY(first.commit());
    QCOMPARE(contentOf(path), QByteArray("first"));
    QCOMPARE(entriesOf(dir.path()), QStringList {u"list.dat"_s});
}

void TestSafeFile::givenUpWriteLeavesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.dat"_s);
    writeContent(path, "old");
    {
        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("new, but not all of it"), 22);
        // While the write is in progress, the temporary file sits beside the target, which makes
        // two entries.
        QCOMPARE(entriesOf(dir.path()).size(), 2);
    }
    // Leaving the scope without commit drops the temporary file and leaves the old content
    // unchanged.
    QCOMPARE(contentOf(path), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList {u"list.dat"_s});
}

// With the folder at 0555 no temporary file can be made in it. A save can then only rewrite the
// existing file in place, and only when the fallback is on and the user may write the file. The
// 0622 row expects success without read permission.
void TestSafeFile::directWriteWhereTheFolderTakesNoFile_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<int>("fileMode"); // -1: no file yet
    QTest::addColumn<bool>("saved");
    QTest::newRow("writable file, fallback on") << true << 0666 << true;
    QTest::newRow("writable file, fallback off") << false << 0666 << false;
    QTest::newRow("no file yet") << true << -1 << false;
    QTest::newRow("file the user may not write") << true << 0644 << false;
    QTest::newRow("file the user may write but not read") << true << 0622 << true;
}

void TestSafeFile::directWriteWhereTheFolderTakesNoFile()
{
    QFETCH(bool, fallback);
    QFETCH(int, fileMode);
    QFETCH(bool, saved);
    QTemporaryDir top;
    const QString folder = top.filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + u"/list.dat"_s;
    if (fileMode >= 0) {
        writeContent(path, "old content, longer than the new");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    }
    // QTemporaryDir makes its folder 0700, and 0755 lets the ordinary user reach the inner folder.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    // At 0555 no entry can be created in the folder, which forces the in-place write.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    bool done = false;
    int error = 0;
    {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        SafeFile file(path);
        file.setDirectWriteFallback(fallback);
        done = file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.commit();
        // The error is read while still in the user's scope and before the SafeFile is destroyed.
        error = file.systemError();
    }
    QCOMPARE(done, saved);
    // Every refused row fails with EACCES, whether or not the fallback was tried.
    if (!saved)
        QCOMPARE(error, EACCES);
    if (fileMode >= 0)
        QCOMPARE(contentOf(path),
                 saved ? QByteArray("new") : QByteArray("old content, longer than the new"));
    // No row leaves a temporary file behind, and where there was no file the folder stays empty.
    QCOMPARE(entriesOf(folder), fileMode >= 0 ? QStringList {u"list.dat"_s} : QStringList());
}

// Without a marker, bytes equal to the old file are not written, so stopping before the first
// change leaves the old file. Once a changed byte is written, the file ends where the writer
// stopped. Example: "row 2" becomes "row X" at offset 15, so given 15 leaves list, and given 16
// leaves the 16 bytes "HEAD|row 1|row X".
void TestSafeFile::directWriteKeepsWhatDidNotChange_data()
{
    // The file as it stands when the writer stops after `given` bytes of the new content
    // (killed, or the write given up), and the file after a complete write. With a marker the
    // file shows it is unfinished from the first change on, never passing for a shorter file.
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("given");
    QTest::addColumn<QByteArray>("cut");
    const QByteArray list = "HEAD|row 1|row 2|row 3|";
    QTest::newRow("rows added at the end, stopped in the old part")
            << QByteArray() << list << list + "row 4|" << 10 << list;
    QTest::newRow("rows added at the end, stopped in the new part")
            << QByteArray() << list << list + "row 4|" << int(list.size()) + 3 << list + "row";
    QTest::newRow("a row put in before the last one")
            << QByteArray() << list << QByteArray("HEAD|row 1|row 2|new|row 3|") << 19
            << QByteArray("HEAD|row 1|row 2|ne");
    QTest::newRow("stopped just before the change")
            << QByteArray() << list << QByteArray("HEAD|row 1|row X|row 3|") << 15 << list;
    QTest::newRow("stopped just after the change")
            << QByteArray() << list << QByteArray("HEAD|row 1|row X|row 3|") << 16
            << QByteArray("HEAD|row 1|row X");
    // The first 8 bytes of the shorter content match the old file, so nothing changes; only a
    // finished write shortens the file.
    QTest::newRow("shorter, stopped before its end")
            << QByteArray() << list << QByteArray("HEAD|row 1|") << 8 << list;
    QTest::newRow("the same content") << QByteArray() << list << list << 12 << list;
    QTest::newRow("changed at the first byte")
            << QByteArray() << list << QByteArray("XEAD|") << 0 << list;
    QTest::newRow("changed at the first byte, one written")
            << QByteArray() << list << QByteArray("XEAD|") << 1 << QByteArray("X");
    QTest::newRow("old file empty")
            << QByteArray() << QByteArray() << list << 7 << QByteArray("HEAD|ro");
    // The equal prefix of 200 KiB spans more than one piece of the comparison, and the change
    // begins after it.
    const QByteArray big(200 * 1024, 'r');
    QTest::newRow("beyond one piece of comparing")
            << QByteArray() << big << big + "more" << int(big.size()) + 2 << big + "mo";

    // With a marker, the first changed write also puts the marker over the start of the file.
    // Example: given 16 leaves "###D|row 1|row X", whose first three bytes are the marker.
    const QByteArray mark = "###";
    QTest::newRow("marked: stopped before the change")
            << mark << list << QByteArray("HEAD|row 1|row X|row 3|") << 15 << list;
    QTest::newRow("marked: stopped just after the change")
            << mark << list << QByteArray("HEAD|row 1|row X|row 3|") << 16
            << QByteArray("###D|row 1|row X");
    QTest::newRow("marked: rows added at the end")
            << mark << list << list + "row 4|" << int(list.size()) + 3
            << QByteArray("###D|row 1|row 2|row 3|row");
    QTest::newRow("marked: shorter, stopped before its end")
            << mark << list << QByteArray("HEAD|row 1|") << 8 << list;
    QTest::newRow("marked: the same content") << mark << list << list << 12 << list;
    // A change at offset 1 falls under the marker. With given 2, the file holds the whole
    // three-byte marker, which is longer than what was given.
    QTest::newRow("marked: changed under the marker, one given")
            << mark << list << QByteArray("HXAD|row 1|") << 2 << QByteArray("###");
    QTest::newRow("marked: changed under the marker, more given")
            << mark << list << QByteArray("HXAD|row 1|") << 6 << QByteArray("###D|r");
    QTest::newRow("marked: old file empty")
            << mark << QByteArray() << list << 7 << QByteArray("###D|ro");
    // "HE" matches the first two bytes of the old file, so no change is written and no marker
    // appears.
    QTest::newRow("marked: new content shorter than the marker")
            << mark << list << QByteArray("HE") << 2 << list;
}

void TestSafeFile::directWriteKeepsWhatDidNotChange()
{
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, content);
    QFETCH(int, given);
    QFETCH(QByteArray, cut);
    QTemporaryDir top;
    const QString folder = top.filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + u"/list.dat"_s;
    writeContent(path, old);
    // The file of the user who saves, in a folder of root's (or the user's own) that takes no
    // new file.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // Puts the folder back to 0755 on every exit, skips included, so QTemporaryDir can delete the
    // file inside it.
    const auto restoreFolder =
            qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

    // Given a byte at a time and in one piece, stopped after `given` bytes.
    for (const bool byByte : {true, false}) {
        // A user object is made in each round, so both the rewrite and the SafeFile below run as
        // the ordinary user in each round.
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        // The previous round ended by saving the new content, so the old content is written back
        // in place first. The folder allows this because no entry is created.
        QFile rewrite(path);
        QVERIFY(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(rewrite.write(old), old.size());
        rewrite.close();
        {
            // The SafeFile goes out of scope without commit, acting as a writer that stopped after
            // given bytes.
            SafeFile file(path);
            file.setDirectWriteFallback(true);
            file.setDirectWriteMarker(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The folder takes no new file, so the write must have gone in place.
            QVERIFY(file.isDirectWrite());
            // Writing a byte at a time and writing in one piece must leave the same file.
            if (byByte) {
                for (int i = 0; i < given; ++i)
                    QCOMPARE(file.write(content.constData() + i, 1), qint64(1));
            } else if (given > 0) {
                QCOMPARE(file.write(content.first(given)), qint64(given));
            }
        }
        QCOMPARE(contentOf(path), cut);

        // A complete save with the same marker then gives exactly the new content, with no marker
        // left and no other entry in the folder.
        QVERIFY(save(path, content, true, marker));
        QCOMPARE(contentOf(path), content);
        QCOMPARE(entriesOf(folder), QStringList {u"list.dat"_s});
    }
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
