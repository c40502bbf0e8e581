// The export's pieces without a window: the lines, the file written safely, the folders the
// save dialog opens in.
#include "list/TdxMemData.h"
#include "ops/ExportList.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestExportList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowInTableOrderWithCrLf();
    void emptyTableGivesNothingAndInactiveFails();
    void fileReplacedWholeOrNotAtAll();
    void fileThatCannotBeCreated_data();
    void fileThatCannotBeCreated();
    void dialogFolder_data();
    void dialogFolder();
    void defaultExportDir();
};

void TestExportList::everyRowInTableOrderWithCrLf()
{
    TdxMemData table;
    table.open();
    for (const QString &path : {u"/a/1"_s, u"/a/2"_s, u"/a/1"_s})
        table.insertRecord(table.recordCount() + 1, path, 32);
    table.insertRecord(table.recordCount() + 1, std::nullopt, std::nullopt);
    table.insertRecord(table.recordCount() + 1, QString::fromUtf8("/h/\xC3\xA9t\xC3\xA9 x"), 32);
    // Newest first: each went in above the one before.
    QCOMPARE(ExportList::text(table),
             QByteArray("/h/\xC3\xA9t\xC3\xA9 x\r\n\r\n/a/1\r\n/a/2\r\n/a/1\r\n"));
    QCOMPARE(table.currentIndex(), table.recordCount() - 1);
}

void TestExportList::emptyTableGivesNothingAndInactiveFails()
{
    TdxMemData table;
    try {
        ExportList::text(table);
        QFAIL("an inactive table was exported");
    } catch (const AppError &error) {
        QCOMPARE(error.message(),
                 u"dxMemData1: Cannot perform this operation on a closed dataset"_s);
    }
    table.open();
    QCOMPARE(ExportList::text(table), QByteArray());
}

void TestExportList::fileReplacedWholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    ExportList::writeFile(path, "one\r\ntwo\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("one\r\ntwo\r\n"));
    file.close();
    ExportList::writeFile(path, "");
    QCOMPARE(QFileInfo(path).size(), 0);
    // Nothing but the file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList {u"list.txt"_s});
}

void TestExportList::fileThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << u"missing"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"folder"_s << u"Is a directory"_s;
    QTest::newRow("read-only file") << u"readonly"_s << u"Permission denied"_s;
}

void TestExportList::fileThatCannotBeCreated()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(u"list.txt"_s);
    const QByteArray before("old\r\n");
    if (what == "missing"_L1) {
        path = dir.filePath(u"no such folder/list.txt"_s);
    } else if (what == "folder"_L1) {
        QVERIFY(QDir(dir.path()).mkdir(u"list.txt"_s));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    try {
        ExportList::writeFile(path, "new\r\n");
        QFAIL("the file was written");
    } catch (const AppError &error) {
        QCOMPARE(error.message(),
                 u"Cannot create file \""_s + QDir::toNativeSeparators(path) + u"\". "_s + reason);
    }
    if (what == "readonly"_L1) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestExportList::dialogFolder_data()
{
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::newRow("first export") << u"/home/ann/Desktop"_s << u"ExportList.txt"_s
                                  << u"/home/ann/Desktop"_s;
    QTest::newRow("trailing separator dropped")
            << u"/opt/tl/"_s << u"ExportList.txt"_s << u"/opt/tl"_s;
    QTest::newRow("root keeps it") << u"/"_s << u"x.txt"_s << u"/"_s;
    QTest::newRow("folder of the last file wins")
            << u"/home/ann/Desktop"_s << u"/srv/lists/a.csv"_s << u"/srv/lists"_s;
    QTest::newRow("file in the root") << u"/home"_s << u"/a.txt"_s << u"/"_s;
    QTest::newRow("empty stored folder") << QString() << u"a.txt"_s << QString();
}

void TestExportList::dialogFolder()
{
    QFETCH(QString, initialDir);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QCOMPARE(ExportList::dialogFolder(initialDir, fileName), folder);
}

void TestExportList::defaultExportDir()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(u".config"_s).toUtf8());
    const QString program = u"/opt/tamberlink"_s;
    const QString withoutDesktop = ExportList::DefaultExportDir(program);
    QVERIFY(QDir(home.path()).mkdir(u"Desktop"_s));
    const QString withDesktop = ExportList::DefaultExportDir(program);
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(withoutDesktop, u"/opt/tamberlink/"_s);
    QCOMPARE(withDesktop, home.filePath(u"Desktop"_s));
}

QTEST_GUILESS_MAIN(TestExportList)
#include "tst_exportlist.moc"
