// Export on the real window: the Export button, the save dialog's folder and name, the file
// with every row in table order, the overwrite question, the remembered choice, the errors.
#include "FormFixture.h"
#include "TestFiles.h"
#include "grid/GridDataController.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "ops/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

void addRows(TForm1 *form, const QStringList &paths)
{
    TdxMemData *table = form->table();
    if (!table->active())
        table->open();
    for (const QString &path : paths) {
        table->insertRecord(table->recordCount() + 1, path, 32);
        form->AddToTree(path);
    }
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstExportOpensOnTheDesktopWithTheDefaultName();
    void everyRowInTableOrderWhateverTheViewShows();
    void overwriteQuestionAndTheRememberedChoice();
    void nextExportOpensInTheLastFilesFolder();
    void errorsEndTheExport_data();
    void errorsEndTheExport();
    void nameWithALineBreakIsRefused();

private:
    void clickExport(TForm1 *form)
    {
        QTest::mouseClick(form->findChild<QPushButton *>(u"Button3"_s), Qt::LeftButton);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_out;
    QByteArray m_oldHome;
};

void TestExport::init()
{
    // The desktop folder comes from the home folder: give the tests one of their own.
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", m_home.path().toUtf8());
    QDir(m_home.path()).rmdir(u"Desktop"_s);
}

void TestExport::cleanup()
{
    qputenv("HOME", m_oldHome);
}

void TestExport::firstExportOpensOnTheDesktopWithTheDefaultName()
{
    FormFixture f;
    addRows(f.form(), {u"/a/1"_s});
    // No desktop folder: the program's folder.
    clickExport(f.form());
    QCOMPARE(f.dialogs.shown.size(), 1);
    const auto shown = f.dialogs.shown.constFirst();
    QCOMPARE(shown.kind, u"save"_s);
    QCOMPARE(shown.caption, u"Export List Of Files to..."_s);
    QCOMPARE(shown.text, QDir(f.programDir()).filePath(u"ExportList.txt"_s));
    QVERIFY(!QFile::exists(f.filePath(u"Tamberlink.ini"_s))); // cancelled: nothing remembered

    QVERIFY(QDir(m_home.path()).mkdir(u"Desktop"_s));
    f.dialogs.clear();
    clickExport(f.form());
    QCOMPARE(f.dialogs.shown.constFirst().text, m_home.filePath(u"Desktop/ExportList.txt"_s));
}

void TestExport::everyRowInTableOrderWhateverTheViewShows()
{
    FormFixture f;
    TForm1 *form = f.form();
    addRows(form, {u"/a/1"_s, u"/b/2"_s, u"/a/3"_s});
    form->gridView()->insertRow();
    form->table()->post();
    // The view narrowed to one folder, one row selected.
    form->SetFilterValue(u"/a%"_s);
    form->gridController()->clearSelection();
    form->gridController()->setSelected(form->gridController()->rowAt(0), true);
    const QString path = m_out.filePath(u"list.txt"_s);
    f.dialogs.fileAnswers.enqueue(path);
    clickExport(form);
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    // Newest first, and the empty row where Ins put it: above the current row, the newest.
    QCOMPARE(contentOf(path), QByteArray("\r\n/a/3\r\n/b/2\r\n/a/1\r\n"));
    QCOMPARE(form->table()->currentIndex(), 3);
    const TIniFile ini(f.filePath(u"Tamberlink.ini"_s));
    QCOMPARE(ini.ReadString(u"Export"_s, u"FileName"_s, {}), path);
    QCOMPARE(ini.ReadString(u"Export"_s, u"InitialDir"_s, {}), f.programDir());

    // An active, empty table: zero bytes.
    form->Button1Click();
    f.dialogs.fileAnswers.enqueue(path);
    f.dialogs.confirmAnswers.enqueue(true);
    clickExport(form);
    QCOMPARE(contentOf(path), QByteArray());
}

void TestExport::overwriteQuestionAndTheRememberedChoice()
{
    FormFixture f;
    addRows(f.form(), {u"/a/1"_s});
    const QString path = m_out.filePath(u"taken.csv"_s);
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me\n");
    existing.close();

    f.dialogs.fileAnswers.enqueue(path);
    f.dialogs.confirmAnswers.enqueue(false);
    clickExport(f.form());
    QCOMPARE(f.dialogs.questions(), QStringList {u"Overwrite file? \r\n"_s + path});
    QCOMPARE(f.dialogs.shown.last().caption, u"Error"_s);
    QCOMPARE(contentOf(path), QByteArray("keep me\n"));
    // Declined, yet remembered: the next export proposes it.
    f.dialogs.clear();
    f.dialogs.fileAnswers.enqueue(path);
    f.dialogs.confirmAnswers.enqueue(true);
    clickExport(f.form());
    QCOMPARE(f.dialogs.shown.constFirst().text, path);
    QCOMPARE(contentOf(path), QByteArray("/a/1\r\n"));
}

void TestExport::nextExportOpensInTheLastFilesFolder()
{
    FormFixture f;
    addRows(f.form(), {u"/a/1"_s});
    QVERIFY(QDir(m_out.path()).mkdir(u"other"_s));
    const QString first = m_out.filePath(u"first.txt"_s);
    const QString second = m_out.filePath(u"other/second.txt"_s);
    f.dialogs.fileAnswers.enqueue(first);
    clickExport(f.form());
    f.dialogs.fileAnswers.enqueue(second);
    clickExport(f.form());
    f.dialogs.fileAnswers.enqueue(QString());
    clickExport(f.form());
    const QStringList proposed = {f.dialogs.shown[0].text, f.dialogs.shown[1].text,
                                  f.dialogs.shown[2].text};
    QCOMPARE(proposed,
             (QStringList {QDir(f.programDir()).filePath(u"ExportList.txt"_s), first, second}));
    // The folder the dialog had opened in for that choice.
    const TIniFile ini(f.filePath(u"Tamberlink.ini"_s));
    QCOMPARE(ini.ReadString(u"Export"_s, u"InitialDir"_s, {}), m_out.path());
    QCOMPARE(ini.ReadString(u"Export"_s, u"FileName"_s, {}), second);
}

void TestExport::errorsEndTheExport_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("read-only settings file") << u"settings"_s;
    QTest::newRow("inactive table") << u"inactive"_s;
    QTest::newRow("missing folder") << u"folder"_s;
}

void TestExport::errorsEndTheExport()
{
    QFETCH(QString, what);
    FormFixture f;
    TForm1 *form = f.form();
    if (what != "inactive"_L1)
        addRows(form, {u"/a/1"_s});
    QString path = m_out.filePath(u"e.txt"_s);
    QString error;
    if (what == "settings"_L1) {
        QFile ini(f.filePath(u"Tamberlink.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        QVERIFY(QFile::setPermissions(ini.fileName(), QFileDevice::ReadOwner));
        error = u"Unable to write to "_s + QDir::toNativeSeparators(ini.fileName()) + u'.';
    } else if (what == "inactive"_L1) {
        error = u"dxMemData1: Cannot perform this operation on a closed dataset."_s;
    } else {
        path = m_out.filePath(u"gone/e.txt"_s);
        error = u"Cannot create file \""_s + path + u"\". No such file or directory."_s;
    }
    f.dialogs.fileAnswers.enqueue(path);
    clickExport(form);
    QCOMPARE(f.dialogs.errors(), QStringList {error});
    QVERIFY(!QFile::exists(path));
    // The choice was remembered unless the settings file itself refused it.
    const QString stored =
            TIniFile(f.filePath(u"Tamberlink.ini"_s)).ReadString(u"Export"_s, u"FileName"_s, {});
    QCOMPARE(stored, what == "settings"_L1 ? QString() : path);
}

// A dropped file whose name holds a line break: the export says which row and writes nothing, so
// no list can pair a row with another row's line.
void TestExport::nameWithALineBreakIsRefused()
{
    FormFixture f;
    // Newest first: the name with the line break is the second row.
    addRows(f.form(), {u"/a/1"_s, u"/tmp/a\nb.txt"_s, u"/a/3"_s});
    QTemporaryDir out;
    const QString path = out.filePath(u"list.txt"_s);
    f.dialogs.fileAnswers.enqueue(path);
    clickExport(f.form());
    // No period added after the closing quote.
    QCOMPARE(f.dialogs.errors(),
             QStringList {
                     uR"(Cannot export: row 2 holds a line break in its name "/tmp/a\nb.txt")"_s});
    QCOMPARE(entriesOf(out.path()), QStringList());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
