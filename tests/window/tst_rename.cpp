// Rename on the real window: the Rename button, the open dialog, the moves row by line, the
// counts in the status bar, the grid's current row, the errors, and a run that the user's
// other actions cannot redirect.
#include "FormFixture.h"
#include "TestFiles.h"
#include "ToolTips.h"
#include "WaitingFifo.h"
#include "collect/DropHandle.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "window/Dialogs.h"
#include "window/TStatusBar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE");
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// Files under root, relative and sorted, with their content.
QStringList filesOf(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append(QDir(root).relativeFilePath(path) + u'=' + QString::fromUtf8(contentOf(path)));
    }
    files.sort();
    return files;
}

} // namespace

class TestRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_data = std::make_unique<QTemporaryDir>(); }
    void movesRowByLineWithCountsAndCursor();
    void utf16ListWithNamesBeyondAscii();
    void cancelAndTheProposedName();
    void errorsStopBeforeAnyMove_data();
    void errorsStopBeforeAnyMove();
    void emptyListMovesNothing();
    void runCannotBeRedirected();
    void failedLinesInThePanelsTooltipUntilItChanges_data();
    void failedLinesInThePanelsTooltipUntilItChanges();
    void refusalOfASecondRenameDoesNotHoldUpTheRun();
    void refusalBoxReturnsAtOnce();
    void listThatIsNoRegularFileIsRefused();

private:
    // A window whose rows are files src/<name> below the data folder, first name first row.
    TForm1 *windowWithFiles(FormFixture &f, const QStringList &names)
    {
        TForm1 *form = f.form();
        form->setPumpInterval(0);
        TdxMemData *table = form->table();
        table->open();
        // Each row goes in above the one before: the last name first.
        for (auto name = names.crbegin(); name != names.crend(); ++name) {
            const QString path = m_data->filePath(u"src/"_s + *name);
            QDir().mkpath(QFileInfo(path).path());
            writeContent(path, name->toUtf8());
            table->insertRecord(table->recordCount() + 1, path, 32);
        }
        table->first();
        return form;
    }
    QString listFile(const QByteArray &content)
    {
        const QString path = m_lists.filePath(u"list%1.txt"_s.arg(++m_listCount));
        writeContent(path, content);
        return path;
    }
    QByteArray lines(const QStringList &names)
    {
        QByteArray text;
        for (const QString &name : names)
            text += (name.isEmpty() ? QByteArray() : QFile::encodeName(m_data->filePath(name)))
                    + "\r\n";
        return text;
    }
    void clickRename(TForm1 *form)
    {
        QTest::mouseClick(form->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> m_data; // the files of one test
    QTemporaryDir m_lists;
    int m_listCount = 0;
};

void TestRename::movesRowByLineWithCountsAndCursor()
{
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    QVERIFY(QDir(m_data->path()).mkdir(u"dst"_s));
    writeContent(m_data->filePath(u"dst/3"_s), "kept");
    f.dialogs.fileAnswers.enqueue(listFile(lines({u"dst/1"_s, u"new/a/2"_s, u"dst/3"_s})));
    clickRename(form);

    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    QCOMPARE(f.dialogs.textsShown(u"open"_s), QStringList {QString()});
    QCOMPARE(f.dialogs.shown.constFirst().caption, u"Rename Files List According to File..."_s);
    QCOMPARE(filesOf(m_data->path()),
             (QStringList {u"dst/1=1"_s, u"dst/3=kept"_s, u"new/a/2=2"_s, u"src/3=3"_s,
                           u"src/4=4"_s}));
    QCOMPARE(f.panel(0), u"Renamed: 2 - Errors: 1"_s);
    // The row after the last paired one; the table keeps the old paths.
    QCOMPARE(form->table()->currentIndex(), 3);
    QCOMPARE(TdxMemData::fileNameText(form->table()->rowAt(0)), m_data->filePath(u"src/1"_s));
}

void TestRename::utf16ListWithNamesBeyondAscii()
{
    FormFixture f;
    const QString accented = QString::fromUtf8("\xC3\xA9t\xC3\xA9");
    const QString far = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    TForm1 *form = windowWithFiles(f, {accented, u"plain"_s});
    const QString text = m_data->filePath(far + u"/"_s + accented) + u"\r\n"_s
            + m_data->filePath(u"plain \u00FC"_s);
    f.dialogs.fileAnswers.enqueue(listFile(utf16le(text)));
    clickRename(form);
    QCOMPARE(f.panel(0), u"Renamed: 2 - Errors: 0"_s);
    QCOMPARE(filesOf(m_data->path()),
             (QStringList {u"plain \u00FC=plain"_s, far + u"/"_s + accented + u"="_s + accented}));
    // Every line was paired: the cursor stays on the last row.
    QCOMPARE(form->table()->currentIndex(), 1);
}

void TestRename::cancelAndTheProposedName()
{
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s, u"2"_s});
    form->table()->last();
    const QString before = f.panel(0);
    f.dialogs.fileAnswers.enqueue(QString());
    clickRename(form);
    QCOMPARE(f.panel(0), before);
    QCOMPARE(form->table()->currentIndex(), 1);
    QCOMPARE(filesOf(m_data->path()), (QStringList {u"src/1=1"_s, u"src/2=2"_s}));

    const QString list = listFile(lines({u"dst/1"_s}));
    f.dialogs.fileAnswers.enqueue(list);
    clickRename(form);
    f.dialogs.fileAnswers.enqueue(QString());
    clickRename(form);
    // Nothing proposed at first; a cancel proposes nothing new; the chosen list is proposed again.
    QCOMPARE(f.dialogs.textsShown(u"open"_s), (QStringList {QString(), QString(), list}));
}

void TestRename::errorsStopBeforeAnyMove_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("error");
    QTest::newRow("list that does not exist")
            << u"missing"_s << u"Cannot open file \"%1\". No such file or directory."_s;
    QTest::newRow("closed table")
            << u"closed"_s << u"dxMemData1: Cannot perform this operation on a closed dataset."_s;
    QTest::newRow("closed table, empty list")
            << u"closed, empty"_s
            << u"dxMemData1: Cannot perform this operation on a closed dataset."_s;
}

void TestRename::errorsStopBeforeAnyMove()
{
    QFETCH(QString, problem);
    QFETCH(QString, error);
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s});
    QString list = listFile(problem.endsWith(u"empty"_s) ? QByteArray() : lines({u"dst/1"_s}));
    if (problem == u"missing"_s)
        list = m_lists.filePath(u"no such list.txt"_s);
    if (problem.startsWith(u"closed"_s))
        form->table()->close();
    const QString before = f.panel(0);
    f.dialogs.fileAnswers.enqueue(list);
    clickRename(form);
    QCOMPARE(f.dialogs.errors(), QStringList {error.contains(u"%1"_s) ? error.arg(list) : error});
    QCOMPARE(f.panel(0), before);
    QCOMPARE(filesOf(m_data->path()), QStringList {u"src/1=1"_s});
    QVERIFY(!QFileInfo::exists(m_data->filePath(u"dst"_s)));
}

void TestRename::emptyListMovesNothing()
{
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s, u"2"_s});
    form->table()->last();
    const QString before = f.panel(0);
    f.dialogs.fileAnswers.enqueue(listFile(QByteArray()));
    clickRename(form);
    QVERIFY(f.dialogs.errors().isEmpty());
    QCOMPARE(f.panel(0), before);
    // The first row became current all the same.
    QCOMPARE(form->table()->currentIndex(), 0);
    QCOMPARE(filesOf(m_data->path()), (QStringList {u"src/1=1"_s, u"src/2=2"_s}));
}

void TestRename::runCannotBeRedirected()
{
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s, u"2"_s, u"3"_s});
    f.dialogs.fileAnswers.enqueue(listFile(lines({u"dst/1"_s, u"dst/2"_s, u"dst/3"_s})));
    // While the run pumps events after its first line: the list cleared, the grid's cursor
    // moved to the end, and a second Rename asked for.
    int cleared = 0;
    QTimer::singleShot(0, form, [&] {
        form->table()->last();
        QTest::mouseClick(form->findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
        cleared = form->table()->recordCount() == 0 ? 1 : -1;
        clickRename(form);
    });
    clickRename(form);
    QCOMPARE(cleared, 1);
    QCOMPARE(filesOf(m_data->path()), (QStringList {u"dst/1=1"_s, u"dst/2=2"_s, u"dst/3=3"_s}));
    QCOMPARE(f.panel(0), u"Renamed: 3 - Errors: 0"_s);
    // The second Rename was refused before its dialog.
    QCOMPARE(f.dialogs.textsShown(u"open"_s).size(), 1);
    QCOMPARE(f.dialogs.errors(),
             QStringList {u"A rename is already running; wait until it has ended."_s});
    // Once the run has ended, Rename works again.
    f.dialogs.fileAnswers.enqueue(listFile(lines({u"dst/1"_s})));
    clickRename(form);
    QCOMPARE(f.dialogs.textsShown(u"open"_s).size(), 2);
    QCOMPARE(f.panel(0), u"Renamed: 0 - Errors: 1"_s);
}

void TestRename::failedLinesInThePanelsTooltipUntilItChanges_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("Clear") << u"clear"_s;
    QTest::newRow("a drop") << u"drop"_s;
    QTest::newRow("a click in the grid") << u"click"_s;
    QTest::newRow("a run without failures") << u"run"_s;
}

void TestRename::failedLinesInThePanelsTooltipUntilItChanges()
{
    QFETCH(QString, then);
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s, u"2"_s, u"3"_s});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TStatusBar *bar = form->statusBar();
    // The second target exists, its name markup-like; the third row's file is gone; the fourth
    // line has no row.
    QVERIFY(QDir(m_data->path()).mkdir(u"dst"_s));
    writeContent(m_data->filePath(u"dst/<b>2"_s), "kept");
    QVERIFY(QFile::remove(m_data->filePath(u"src/3"_s)));
    f.dialogs.fileAnswers.enqueue(
            listFile(lines({u"dst/1"_s, u"dst/<b>2"_s, u"dst/3"_s, u"dst/4"_s})));
    clickRename(form);

    QCOMPARE(f.panel(0), u"Renamed: 1 - Errors: 3"_s);
    const QString failed = u"Line 2, \"%1\": File exists\n"_s.arg(m_data->filePath(u"dst/<b>2"_s))
            + u"Line 3, \"%1\": No such file or directory\n"_s.arg(m_data->filePath(u"dst/3"_s))
            + u"Line 4, \"%1\": No row for this line"_s.arg(m_data->filePath(u"dst/4"_s));
    QCOMPARE(bar->panelDetails(0), failed);
    QCOMPARE(toolTipOver(bar, 0), failed);
    QCOMPARE(toolTipOver(bar, 1), QString());

    // Whatever writes the panel next takes the list away: it never describes an old run.
    if (then == u"clear"_s) {
        QTest::mouseClick(form->findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
    } else if (then == u"drop"_s) {
        DropHandle drop({m_data->filePath(u"dst/1"_s)});
        form->WMDropFiles(drop);
    } else if (then == u"click"_s) {
        QWidget *viewport = form->gridView()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, form->gridView()->rowRect(0).center());
    } else {
        QVERIFY(QFile::rename(m_data->filePath(u"dst/1"_s), m_data->filePath(u"src/1"_s)));
        f.dialogs.fileAnswers.enqueue(listFile(lines({u"dst/one"_s})));
        clickRename(form);
        QCOMPARE(f.panel(0), u"Renamed: 1 - Errors: 0"_s);
    }
    QVERIFY(!f.panel(0).startsWith(u"Renamed: 1 - Errors: 3"_s));
    QCOMPARE(bar->panelDetails(0), QString());
    QCOMPARE(toolTipOver(bar, 0), QString());
}

void TestRename::refusalOfASecondRenameDoesNotHoldUpTheRun()
{
    FormFixture f;
    const QStringList names {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    TForm1 *form = windowWithFiles(f, names);
    QStringList targets;
    for (const QString &name : names)
        targets.append(u"dst/"_s + name);
    f.dialogs.fileAnswers.enqueue(listFile(lines(targets)));
    const auto moved = [this] {
        return QDir(m_data->filePath(u"dst"_s)).entryList(QDir::Files).size();
    };
    qsizetype movedAtClick = -1;
    qsizetype movedAtOk = -1;
    f.dialogs.errorClosed = [&](const ScriptedAnswers::Shown &) { movedAtOk = moved(); };
    // A second Rename while the run pumps events after its first line; its refusal is answered
    // OK only when the test says so. A box that waited would have been answered inside the
    // click, with the run still at its first line.
    QTimer::singleShot(0, form, [&] {
        movedAtClick = moved();
        clickRename(form);
    });
    clickRename(form);
    QCOMPARE(movedAtClick, 1);
    QCOMPARE(f.dialogs.errors(),
             QStringList {u"A rename is already running; wait until it has ended."_s});
    QCOMPARE(f.dialogs.textsShown(u"open"_s).size(), 1);
    // The run went on to its end while the refusal was open.
    QCOMPARE(f.panel(0), u"Renamed: 5 - Errors: 0"_s);
    QCOMPARE(moved(), 5);
    QCOMPARE(movedAtOk, -1);
    f.dialogs.closeOpenBoxes();
    QCOMPARE(movedAtOk, 5);
}

void TestRename::refusalBoxReturnsAtOnce()
{
    // The real box: open over the window when the call returns, and gone once closed.
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WidgetDialogs dialogs(u"Tamberlink"_s);
    dialogs.setErrorWindow(&window);
    dialogs.reportErrorWithoutWaiting(u"A rename is already running; wait until it has ended"_s);
    QPointer<QMessageBox> box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), u"A rename is already running; wait until it has ended."_s);
    QCOMPARE(box->windowTitle(), u"Tamberlink"_s);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&box] { return box.isNull(); }));
}

// A FIFO chosen as the list: refused at once with the error box, where the open used to wait
// for a writer and froze the window.
void TestRename::listThatIsNoRegularFileIsRefused()
{
    FormFixture f;
    TForm1 *form = windowWithFiles(f, {u"1"_s});
    const QString before = f.panel(0);
    const QString fifoPath = m_lists.filePath(u"fifo.txt"_s);
    WaitingFifo fifo(fifoPath, QFile::encodeName(m_data->filePath(u"dst/1"_s)) + "\r\n");
    QVERIFY(fifo.ok());
    f.dialogs.fileAnswers.enqueue(fifoPath);
    clickRename(form);
    QCOMPARE(f.dialogs.errors(),
             QStringList {u"Cannot open file \""_s + fifoPath + u"\". Not a regular file."_s});
    QCOMPARE(f.panel(0), before);
    QCOMPARE(filesOf(m_data->path()), QStringList {u"src/1=1"_s});
}

QTEST_MAIN(TestRename)
#include "tst_rename.moc"
