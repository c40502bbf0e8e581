// The window's placement in the settings file: restored at the first showing, saved whenever
// the window goes, with the settings file's rules for odd values and a file that refuses.
#include "FormFixture.h"
#include "TestFiles.h"
#include "ops/TIniFile.h"
#include "window/TPJWdwState.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartShowsTheLaidOutWindowAndSavesIt();
    void restore_data();
    void restore();
    void maximizedComesBackAndKeepsItsNormalRectangle();
    void minimizedComesBackMinimized();
    void savingKeepsTheExportKeys();
    void settingsFileThatRefusesAtClose();
};

void TestPlacement::firstStartShowsTheLaidOutWindowAndSavesIt()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->size(), QSize(TForm1::ClientWidth, TForm1::ClientHeight));
    const QPoint at = form->geometry().topLeft();
    f.destroy();
    QCOMPARE(contentOf(f.filePath(u"Tamberlink.ini"_s)),
             QStringLiteral(
                     "[WinPos]\r\nLeft=%1\r\nTop=%2\r\nWidth=595\r\nHeight=336\r\nState=0\r\n")
                     .arg(at.x())
                     .arg(at.y())
                     .toUtf8());
}

void TestPlacement::restore_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("expected"); // an empty one: the window's own value for that part
    QTest::newRow("stored rectangle")
            << QByteArray("[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=0\r\n")
            << QRect(30, 40, 500, 300);
    QTest::newRow("state 7 is ignored")
            << QByteArray("[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=7\r\n")
            << QRect(30, 40, 500, 300);
    QTest::newRow("odd case, hex, a missing key and a non-number")
            << QByteArray("[winpos]\r\nleft=0x20\r\nTOP=$21\r\nWidth=abc\r\nheight=300\r\n")
            << QRect(32, 33, -1, 300);
}

void TestPlacement::restore()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, expected);
    FormFixture f(false);
    writeFile(f.filePath(u"Tamberlink.ini"_s), settings);
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    const QRect actual = form->geometry();
    QCOMPARE(actual.topLeft(), expected.topLeft());
    QCOMPARE(actual.width(), expected.width() < 0 ? TForm1::ClientWidth : expected.width());
    QCOMPARE(actual.height(), expected.height());
    QVERIFY(!form->isMaximized() && !form->isMinimized());
}

void TestPlacement::maximizedComesBackAndKeepsItsNormalRectangle()
{
    FormFixture f(false);
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, "[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=2\r\n");
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTRY_VERIFY(form->isMaximized());
    f.destroy();
    // Saved as it came: the normal rectangle, and maximized.
    QCOMPARE(contentOf(ini),
             QByteArray("[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=2\r\n"));

    form = f.create();
    form->show();
    QTRY_VERIFY(form->isMaximized());
    form->showNormal();
    QTRY_COMPARE(form->geometry(), QRect(30, 40, 500, 300));
}

void TestPlacement::minimizedComesBackMinimized()
{
    FormFixture f(false);
    writeFile(f.filePath(u"Tamberlink.ini"_s),
              "[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=1\r\n");
    TForm1 *form = f.create();
    QElapsedTimer shown;
    shown.start();
    form->show();
    QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
    QVERIFY(shown.elapsed() >= TPJWdwState::MinimizeDelayMs);
}

void TestPlacement::savingKeepsTheExportKeys()
{
    FormFixture f(false);
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, "[Export]\r\nFileName=/x/list.txt\r\nInitialDir=/x\r\n");
    f.create()->show();
    f.destroy();
    const QByteArray content = contentOf(ini);
    QVERIFY(content.startsWith(
            "[Export]\r\nFileName=/x/list.txt\r\nInitialDir=/x\r\n[WinPos]\r\nLeft="));
    QCOMPARE(TIniFile(ini).ReadInteger(u"WinPos"_s, u"State"_s, -1), 0);
}

void TestPlacement::settingsFileThatRefusesAtClose()
{
    // Closed by the user: the box shows while the window closes, once.
    FormFixture f;
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, "");
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    f.form()->show();
    QVERIFY(f.form()->close());
    QCOMPARE(f.dialogs.errors(), QStringList {u"Unable to write to "_s + ini + u'.'});
    f.destroy();
    QCOMPARE(f.dialogs.errors().size(), 1);
    QCOMPARE(contentOf(ini), QByteArray());

    // Destroyed without a close: the same box.
    f.dialogs.clear();
    f.create()->show();
    f.destroy();
    QVERIFY(!f.form());
    QCOMPARE(f.dialogs.errors(), QStringList {u"Unable to write to "_s + ini + u'.'});
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
