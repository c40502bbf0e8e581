// The program asked to end by a signal closes its window as the user does: the placement is
// saved to the settings file.
#include "FormFixture.h"
#include "TestFiles.h"
#include "window/CloseOnSignal.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

class TestCloseOnSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsCloseTheWindow_data();
    void signalsCloseTheWindow();
    void boxInTheWayIsClosedFirst();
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

// A box waiting for the user when the signal comes (an error box at close, say) no longer keeps
// the program from ending: the box is closed as Escape closes it, then the window.
void TestCloseOnSignal::boxInTheWayIsClosedFirst()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    CloseOnSignal closeOnSignal(form);
    QMessageBox box(QMessageBox::Critical, u"Tamberlink"_s, u"Unable to write to x."_s,
                    QMessageBox::Ok, form);
    QTimer whenShown;
    whenShown.setInterval(10);
    connect(&whenShown, &QTimer::timeout, &box, [&] {
        if (!box.isVisible())
            return;
        whenShown.stop();
        QCOMPARE(::raise(SIGTERM), 0);
    });
    whenShown.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &box, [&box] { box.done(-1); });
    giveUp.start(10000);
    QVERIFY(box.exec() != -1); // returned through the signal, not given up on
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(TestFiles::contentOf(f.filePath(u"Tamberlink.ini"_s)).contains("[WinPos]"));
}

QTEST_MAIN(TestCloseOnSignal)
#include "tst_closeonsignal.moc"
