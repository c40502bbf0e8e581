// The program's texts: the status bar's totals and version, the error box's rule and the
// application title.
#include "ops/AppTitle.h"
#include "ops/StatusText.h"

#include <QTest>

// Qt Test fixture: each slot ending in _data fills a table of named rows, and QtTest then calls
// the slot of the same name once per row, where QFETCH reads that row's columns by name and type.
class TestProgramTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void totalsText_data();
    void totalsText();
    void versionText();
    void errorBoxText_data();
    void errorBoxText();
    void applicationTitle_data();
    void applicationTitle();
};

// The rows set the totals format: each count is followed by three blanks, and then the message is
// appended as it is. An empty message leaves the trailing blanks, so 12 and 3 give "Total In View:
// 12   Selected: 3   ".
void TestProgramTexts::totalsText_data()
{
    QTest::addColumn<int>("inView");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty message")
            << 12 << 3 << QString() << QStringLiteral("Total In View: 12   Selected: 3   ");
    QTest::newRow("drop") << 12 << 3 << QStringLiteral("Total Added: 4")
                          << QStringLiteral("Total In View: 12   Selected: 3   Total Added: 4");
    QTest::newRow("cleared") << 0 << 0 << QStringLiteral("List Cleared!")
                             << QStringLiteral("Total In View: 0   Selected: 0   List Cleared!");
    QTest::newRow("large") << 100000 << 100000 << QString()
                           << QStringLiteral("Total In View: 100000   Selected: 100000   ");
    // Builds the message with StatusText::totalAdded(7), so the wording the drop produces is
    // checked against the same format as the hand-written "drop" row.
    QTest::newRow("drop's own message")
            << 7 << 0 << StatusText::totalAdded(7)
            << QStringLiteral("Total In View: 7   Selected: 0   Total Added: 7");
}

void TestProgramTexts::totalsText()
{
    QFETCH(int, inView);
    QFETCH(int, selected);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(StatusText::totals(inView, selected, message), expected);
}

void TestProgramTexts::versionText()
{
    QCOMPARE(StatusText::versionText(), QStringLiteral("v0.0.0.2"));
    QCOMPARE(StatusText::versionText(1, 22, 333, 4444), QStringLiteral("v1.22.333.4444"));
    QCOMPARE(StatusText::versionText(-1, 0, 0, 0), QStringLiteral("v"));
}

// A full stop is added unless the text is empty or already ends in '.', '!', a blank or a comma. A
// slash or a digit at the end still gets one: "/tmp/" becomes "/tmp/.".
void TestProgramTexts::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("The data is incorrect")
                           << QStringLiteral("The data is incorrect.");
    QTest::newRow("ends in dot") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("ends in !") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
    QTest::newRow("ends in blank") << QStringLiteral("odd ") << QStringLiteral("odd ");
    QTest::newRow("ends in comma") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("ends in slash") << QStringLiteral("/tmp/") << QStringLiteral("/tmp/.");
    QTest::newRow("ends in digit") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    QTest::newRow("empty") << QString() << QString();
}

void TestProgramTexts::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(AppTitle::errorBoxText(message), shown);
}

// The title is the file name up to its first dot. The first letter is kept as it is and the rest
// is lower-cased: "MYLIST.EXE" gives "Mylist", and "my.list.app" gives "my".
void TestProgramTexts::applicationTitle_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("Windows") << QStringLiteral("Tamberlink.exe") << QStringLiteral("Tamberlink");
    QTest::newRow("POSIX") << QStringLiteral("Tamberlink") << QStringLiteral("Tamberlink");
    QTest::newRow("capitals") << QStringLiteral("MYLIST.EXE") << QStringLiteral("Mylist");
    QTest::newRow("mixed") << QStringLiteral("MyList") << QStringLiteral("Mylist");
    QTest::newRow("first dot, first letter kept")
            << QStringLiteral("my.list.app") << QStringLiteral("my");
}

void TestProgramTexts::applicationTitle()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(AppTitle::fromProgramFile(file), title);
}

// Runs the fixture under a QCoreApplication, so no display is needed. The moc include supplies the
// Q_OBJECT meta-code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProgramTexts)
#include "tst_programtexts.moc"
