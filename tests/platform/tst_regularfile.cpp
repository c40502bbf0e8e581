// A file read whole where it is a regular file: the content of any size, files whose size the
// system does not know, and the errors the caller turns into texts. Which kinds of file are
// refused is tested with the rename list, which reads its list through it.
#include "platform/RegularFile.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

class TestRegularFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeContent_data();
    void wholeContent();
    void fileTheSystemSizesZero();
    void errors_data();
    void errors();
};

void TestRegularFile::wholeContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one line") << QByteArray("/a/b\r\n");
    QByteArray large;
    for (int i = 0; large.size() < (3 << 20) + 17; ++i)
        large += QByteArray::number(i) + '\n';
    QTest::newRow("3 MB") << large;
}

void TestRegularFile::wholeContent()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    TestFiles::writeContent(path, content);
    QByteArray read("left over");
    QCOMPARE(RegularFile::readAll(QFile::encodeName(path), &read), 0);
    QCOMPARE(read.size(), content.size());
    QVERIFY(read == content);
}

// Files in /proc say they are empty and are not: the size is only a first guess.
void TestRegularFile::fileTheSystemSizesZero()
{
    QCOMPARE(QFileInfo(u"/proc/self/status"_s).size(), 0);
    QByteArray read;
    QCOMPARE(RegularFile::readAll("/proc/self/status", &read), 0);
    QVERIFY2(read.startsWith("Name:") && read.contains("\nPid:"), read.constData());
}

void TestRegularFile::errors_data()
{
    QTest::addColumn<QByteArray>("name"); // in a temporary folder holding "folder/"
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << QByteArray("missing") << ENOENT << u"No such file or directory"_s;
    QTest::newRow("a NUL in the path would reach another file")
            << QByteArray("folder\0/x", 9) << EINVAL << u"Invalid argument"_s;
    QTest::newRow("a folder") << QByteArray("folder") << EISDIR << u"Is a directory"_s;
    QTest::newRow("a device") << QByteArray("=/dev/null") << RegularFile::NotRegular
                              << u"Not a regular file"_s;
}

void TestRegularFile::errors()
{
    QFETCH(QByteArray, name);
    QFETCH(int, error);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    const QByteArray path =
            name.startsWith('=') ? name.sliced(1) : QFile::encodeName(dir.path()) + '/' + name;
    QByteArray read("kept");
    QCOMPARE(RegularFile::readAll(path, &read), error);
    QCOMPARE(read, QByteArray("kept"));
    QCOMPARE(RegularFile::errorText(error), text);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
