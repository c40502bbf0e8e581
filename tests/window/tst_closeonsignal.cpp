// The program asked to end by a signal closes its window as the user does: the placement is
// saved to the settings file.
#include "FormFixture.h"
#include "TestFiles.h"
#include "window/CloseOnSignal.h"

#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestCloseOnSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsCloseTheWindow_data();
    void signalsCloseTheWindow();
};

void TestCloseOnSignal::signalsCloseTheWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestCloseOnSignal::signalsCloseTheWindow()
{
    QFETCH(int, signal);
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    {
        CloseOnSignal closeOnSignal(form);
        QCOMPARE(::raise(signal), 0);
        QTRY_VERIFY(!form->isVisible());
    }
    QVERIFY(TestFiles::contentOf(f.filePath(u"Tamberlink.ini"_s)).contains("[WinPos]"));
}

QTEST_MAIN(TestCloseOnSignal)
#include "tst_closeonsignal.moc"
