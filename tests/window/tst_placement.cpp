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

#include <functional>
#include <limits>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

// Truncate makes the written bytes the whole file. On failure QVERIFY records it and returns from
// this helper only, so the calling test goes on with whatever file is left.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The client rectangle a row expects, from the primary screen's work area and the window's frame
// margins.
using ExpectedRect = std::function<QRect(const QRect &area, const QMargins &frame)>;

// Finds the frame's thickness on each side by comparing the client rectangle with the frame
// rectangle. For example, a client at (4, 20) inside a frame at (0, 0) gives left 4 and top 20.
// The right and bottom use right() and bottom() of both rectangles, and the off-by-one of those
// cancels out.
QMargins frameMargins(const QWidget *window)
{
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// A missing key reads as the smallest qint32, so it fails the comparison with the shown rectangle
// instead of passing as a zero.
qint32 savedKey(const QString &ini, const QString &key)
{
    return TIniFile(ini).ReadInteger(u"WinPos"_s, key, std::numeric_limits<qint32>::min());
}

// Counts, from the kernel's notices on a folder, how often a file of it is put in place by a
// rename (a replace) and how often it is written in place.
class FileChanges
{
public:
    // The descriptor is non-blocking, so collect's read returns at once when nothing is queued.
    // The watch is on the folder, so a rename into it is seen as well as a write to a name in it.
    // If inotify_init1 fails, m_fd stays negative, no watch is added and ok() reports false.
    explicit FileChanges(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                              IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    // Only a descriptor that was opened is closed.
    ~FileChanges()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so two objects never close the same descriptor.
    FileChanges(const FileChanges &) = delete;
    FileChanges &operator=(const FileChanges &) = delete;

    bool ok() const { return m_fd >= 0; }
    // Reads the notices so far; the kernel queues them before the system call that caused them
    // returns.
    void collect(const QByteArray &name)
    {
        // The buffer is aligned so that casting its bytes to inotify_event is valid.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // With the non-blocking descriptor, an empty queue makes read return -1, which ends
            // the collection.
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            // The events are of variable length: each header is followed by len bytes of
            // NUL-padded name, hence the step size below.
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // len is zero for events on the watched folder itself. QByteArray stops at the
                // first NUL, so the padding does not spoil the comparison with name.
                if (event->len > 0 && QByteArray(event->name) == name) {
                    replaced += (event->mask & IN_MOVED_TO) ? 1 : 0;
                    writtenInPlace += (event->mask & IN_CLOSE_WRITE) ? 1 : 0;
                }
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

    // The counters are public and add up over every collect call on this object.
    int replaced = 0;
    int writtenInPlace = 0;

private:
    int m_fd;
};

} // namespace

// Registering the type lets QTest::addColumn and QFETCH carry the std::function in rows.
Q_DECLARE_METATYPE(ExpectedRect)

class TestPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in declared order, and each _data slot feeds its rows to the slot of
    // the same name.
    void firstStartShowsTheLaidOutWindowAndSavesIt();
    void restore_data();
    void restore();
    void storedRectangleIsBroughtWithinReach_data();
    void storedRectangleIsBroughtWithinReach();
    void placedOnSeveralScreens_data();
    void placedOnSeveralScreens();
    void maximizedComesBackAndKeepsItsNormalRectangle();
    void minimizedComesBackMinimized();
    void savingKeepsTheExportKeys();
    void savingReplacesTheFileOnce();
    void settingsFileThatRefusesAtClose();
};

void TestPlacement::firstStartShowsTheLaidOutWindowAndSavesIt()
{
    // The default fixture already holds a form, unlike the FormFixture(false) ones below that
    // write the settings file first and then call create().
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->size(), QSize(TForm1::ClientWidth, TForm1::ClientHeight));
    // With no stored position, the position is read back from the window rather than predicted.
    const QPoint at = form->geometry().topLeft();
    // Destroying the form saves the placement. The comparison checks the exact bytes: key order,
    // CRLF line ends and State=0 for a normal window.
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
    // 7 is not a state the window takes; the test only checks that the window is neither maximized
    // nor minimized, with the stored rectangle applied.
    QTest::newRow("state 7 is ignored")
            << QByteArray("[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=7\r\n")
            << QRect(30, 40, 500, 300);
    // Section and key names match regardless of case. 0x20 and $21 are read as hex, 32 and 33.
    // Width=abc falls back to the window's own width (the -1 below), and the missing State gives a
    // normal window.
    QTest::newRow("odd case, hex, a missing key and a non-number")
            << QByteArray("[winpos]\r\nleft=0x20\r\nTOP=$21\r\nWidth=abc\r\nheight=300\r\n")
            << QRect(32, 33, -1, 300);
}

void TestPlacement::restore()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, expected);
    // No form yet, so the settings file can be written before the form is created and reads it.
    FormFixture f(false);
    writeFile(f.filePath(u"Tamberlink.ini"_s), settings);
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Lets geometry changes still queued after the exposure land before the rectangle is read.
    QCoreApplication::processEvents();
    const QRect actual = form->geometry();
    QCOMPARE(actual.topLeft(), expected.topLeft());
    // A negative expected width stands for the window's own laid-out width.
    QCOMPARE(actual.width(), expected.width() < 0 ? TForm1::ClientWidth : expected.width());
    QCOMPARE(actual.height(), expected.height());
    QVERIFY(!form->isMaximized() && !form->isMinimized());
}

void TestPlacement::storedRectangleIsBroughtWithinReach_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<ExpectedRect>("expected");
    // Each row gets State=0, so the rows differ only in the placement keys.
    const auto winPos = [](const QByteArray &keys) {
        return "[WinPos]\r\n" + keys + "State=0\r\n";
    };
    const QSize minimum = TPJWdwState::MinimumSize;

    // The size is cut to the work area while the position is kept.
    QTest::newRow("huge") << winPos("Left=30\r\nTop=40\r\nWidth=100000\r\nHeight=100000\r\n")
                          << ExpectedRect([](const QRect &area, const QMargins &) {
                                 return QRect(30, 40, area.width(), area.height());
                             });
    // A zero size is raised to the minimum size; the position is kept.
    QTest::newRow("zero size") << winPos("Left=30\r\nTop=40\r\nWidth=0\r\nHeight=0\r\n")
                               << ExpectedRect([minimum](const QRect &, const QMargins &) {
                                      return QRect(QPoint(30, 40), minimum);
                                  });
    QTest::newRow("negative size") << winPos("Left=30\r\nTop=40\r\nWidth=-500\r\nHeight=-1\r\n")
                                   << ExpectedRect([minimum](const QRect &, const QMargins &) {
                                          return QRect(QPoint(30, 40), minimum);
                                      });
    // Moved no further than it takes: the frame's right edge on the work area's.
    QTest::newRow("off every screen, far right")
            << winPos("Left=5000\r\nTop=40\r\nWidth=500\r\nHeight=300\r\n")
            << ExpectedRect([](const QRect &area, const QMargins &frame) {
                   // This places the frame's right edge on the work area's last column. For a work
                   // area 800 wide at 0 and a right margin of 4: 800 - 4 - 500 = 296, so the
                   // client spans 296 to 795 and the frame ends at 799.
                   return QRect(area.right() + 1 - frame.right() - 500, 40, 500, 300);
               });
    QTest::newRow("off every screen, far left and up")
            << winPos("Left=-5000\r\nTop=-5000\r\nWidth=500\r\nHeight=300\r\n")
            << ExpectedRect([](const QRect &area, const QMargins &frame) {
                   // The frame's top-left corner goes to the work area's corner, so the client is
                   // offset by the left and top margins.
                   return QRect(area.topLeft() + QPoint(frame.left(), frame.top()),
                                QSize(500, 300));
               });
    QTest::newRow("on the screen, title bar above it")
            << winPos("Left=30\r\nTop=-10\r\nWidth=500\r\nHeight=300\r\n")
            << ExpectedRect([](const QRect &area, const QMargins &frame) {
                   // Only the vertical position changes: the title bar is brought down until the
                   // frame's top meets the work area's top.
                   return QRect(30, area.top() + frame.top(), 500, 300);
               });
    // Still overlapping the work area, so nothing is moved.
    QTest::newRow("partly off the right edge: kept as it is")
            << winPos("Left=600\r\nTop=40\r\nWidth=500\r\nHeight=300\r\n")
            << ExpectedRect(
                       [](const QRect &, const QMargins &) { return QRect(600, 40, 500, 300); });
    // Extreme values must not overflow: the size is cut to the work area and the frame moved to
    // its corner.
    QTest::newRow("largest numbers")
            << winPos("Left=2147483647\r\nTop=2147483647\r\nWidth=2147483647\r\nHeight="
                      "2147483647\r\n")
            << ExpectedRect([](const QRect &area, const QMargins &frame) {
                   return QRect(area.topLeft() + QPoint(frame.left(), frame.top()), area.size());
               });
    // The size is raised to the minimum and the frame put at the work area's corner.
    QTest::newRow("smallest numbers")
            << winPos("Left=-2147483648\r\nTop=-2147483648\r\nWidth=-2147483648\r\nHeight="
                      "-2147483648\r\n")
            << ExpectedRect([minimum](const QRect &area, const QMargins &frame) {
                   return QRect(area.topLeft() + QPoint(frame.left(), frame.top()), minimum);
               });
    // A window not yet on the screen is placed by the system, centred in the work area: that is
    // its own value for a missing Left or Top.
    QTest::newRow("no Left") << winPos("Top=40\r\nWidth=500\r\nHeight=300\r\n")
                             << ExpectedRect([](const QRect &area, const QMargins &) {
                                    // For a work area 800 wide starting at 0, the left becomes
                                    // (800 - 500) / 2 = 150.
                                    return QRect(area.left() + (area.width() - 500) / 2, 40, 500,
                                                 300);
                                });
    QTest::newRow("no Top") << winPos("Left=30\r\nWidth=500\r\nHeight=300\r\n")
                            << ExpectedRect([](const QRect &area, const QMargins &) {
                                   return QRect(30, area.top() + (area.height() - 300) / 2, 500,
                                                300);
                               });
    // A missing Width or Height keeps the window's own laid-out value for that dimension only.
    QTest::newRow("no Width") << winPos("Left=30\r\nTop=40\r\nHeight=300\r\n")
                              << ExpectedRect([](const QRect &, const QMargins &) {
                                     return QRect(30, 40, TForm1::ClientWidth, 300);
                                 });
    QTest::newRow("no Height") << winPos("Left=30\r\nTop=40\r\nWidth=500\r\n")
                               << ExpectedRect([](const QRect &, const QMargins &) {
                                      return QRect(30, 40, 500, TForm1::ClientHeight);
                                  });
}

// Restored within reach under the offscreen platform (one screen), and saved as it was shown, so
// the next start is sane as well.
void TestPlacement::storedRectangleIsBroughtWithinReach()
{
    QFETCH(QByteArray, settings);
    QFETCH(ExpectedRect, expected);
    FormFixture f(false);
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, settings);
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    // availableGeometry is the work area, which is smaller than the screen where panels take
    // space.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown = form->geometry();
    QCOMPARE(shown, expected(area, frameMargins(form)));
    QVERIFY(form->isVisible() && !form->isMinimized());
    // Checked apart from the exact rectangle, so a wrong expectation cannot hide a window left off
    // screen.
    QVERIFY2(area.intersects(shown), "the window is off the screen");

    f.destroy();
    // All four keys must hold the rectangle as shown, not the stored one.
    QCOMPARE(QRect(savedKey(ini, u"Left"_s), savedKey(ini, u"Top"_s), savedKey(ini, u"Width"_s),
                   savedKey(ini, u"Height"_s)),
             shown);
}

void TestPlacement::placedOnSeveralScreens_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expected"); // the client rectangle
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QSize>("ownSize"); // the window's size as laid out
    // The primary screen first; a second one to its right, shorter, starting lower.
    // Rectangles are given with a frame of 4 pixels around and a title bar of 20.

    QTest::newRow("on the second screen: kept")
            << QRect(2000, 300, 800, 500) << QRect(2000, 300, 800, 500) << false << QSize(595, 336);
    // The width is cut to the screens' combined span, 1920 + 1280 = 3200.
    QTest::newRow("across both screens: kept, as wide as both together")
            << QRect(100, 100, 5000, 700) << QRect(100, 100, 3200, 700) << false << QSize(595, 336);
    // The height is cut to the union's span from y 0 to 1200, which is 1200.
    QTest::newRow("as high as the union of the screens")
            << QRect(100, 100, 800, 5000) << QRect(100, 100, 800, 1200) << false << QSize(595, 336);
    // At x 2000 only the second screen applies. Its work area starts at y 200, so the frame's top
    // goes to 200 and the client top to 220.
    QTest::newRow("title bar above the second screen's work area, beside the primary's")
            << QRect(2000, 150, 800, 500) << QRect(2000, 220, 800, 500) << true << QSize(595, 336);
    // The frame is 808 by 524. Its right edge goes to 3199, giving a frame left of 2392 and a
    // client left of 2396. Its bottom edge goes to 1199, giving a frame top of 676 and a client
    // top of 696.
    QTest::newRow("title bar at the second screen's foot: into it")
            << QRect(2500, 1180, 800, 500) << QRect(2396, 696, 800, 500) << true << QSize(595, 336);
    // The frame's right edge goes to the primary screen's 1919: 1920 - 808 = 1112, so the client
    // left is 1116. The top of 300 already fits.
    QTest::newRow("beside the second screen, on none: into the primary one")
            << QRect(3300, 300, 800, 500) << QRect(1116, 300, 800, 500) << true << QSize(595, 336);
    // The frame's left goes to 0, making the client left 4. The frame's bottom goes to 1079: 1080
    // - 524 = 556, so the client top is 576.
    QTest::newRow("far off every screen: into the primary one")
            << QRect(-9000, 5000, 800, 500) << QRect(4, 576, 800, 500) << true << QSize(595, 336);
    // The window's own size is the cap here, so 5000 by 5000 stops at 4000 by 1500 rather than at
    // the union's 3200 by 1200.
    QTest::newRow("the window's own size larger than the screens: kept up to it")
            << QRect(100, 100, 5000, 5000) << QRect(100, 100, 4000, 1500) << false
            << QSize(4000, 1500);
}

void TestPlacement::placedOnSeveralScreens()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    QFETCH(bool, moved);
    QFETCH(QSize, ownSize);
    const QList<QRect> screens {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1000)};
    const QMargins frame(4, 20, 4, 4);
    // placed is given the screens and frame directly, so these rows need no real displays.
    const TPJWdwState::Placement placement =
            TPJWdwState::placed(stored.x(), stored.y(), stored.width(), stored.height(), screens,
                                TPJWdwState::MinimumSize, ownSize, frame);
    QCOMPARE(placement.client, expected);
    QCOMPARE(placement.moved, moved);
    // frameTopLeft is checked only for rows where the window was moved.
    if (moved)
        QCOMPARE(placement.frameTopLeft, expected.topLeft() - QPoint(frame.left(), frame.top()));
}

void TestPlacement::maximizedComesBackAndKeepsItsNormalRectangle()
{
    FormFixture f(false);
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, "[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=2\r\n");
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Maximizing arrives after the window is exposed, so the test polls for it.
    QTRY_VERIFY(form->isMaximized());
    // Saved while maximized, the file must still hold the normal rectangle together with State=2.
    f.destroy();
    // Saved as it came: the normal rectangle, and maximized.
    QCOMPARE(contentOf(ini),
             QByteArray("[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=2\r\n"));

    // The same fixture creates a second form, which reads the file that was just saved.
    form = f.create();
    form->show();
    QTRY_VERIFY(form->isMaximized());
    // Leaving maximized must bring back the saved normal rectangle.
    form->showNormal();
    QTRY_COMPARE(form->geometry(), QRect(30, 40, 500, 300));
}

void TestPlacement::minimizedComesBackMinimized()
{
    FormFixture f(false);
    writeFile(f.filePath(u"Tamberlink.ini"_s),
              "[WinPos]\r\nLeft=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nState=1\r\n");
    TForm1 *form = f.create();
    // The timer starts before show, so the elapsed time covers the whole delay before minimizing.
    QElapsedTimer shown;
    shown.start();
    form->show();
    QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
    // Minimizing comes no sooner than MinimizeDelayMs after show.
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
    // The Export section stays byte for byte, and WinPos is added after it.
    QVERIFY(content.startsWith(
            "[Export]\r\nFileName=/x/list.txt\r\nInitialDir=/x\r\n[WinPos]\r\nLeft="));
    // A default of -1 makes a missing State fail the comparison.
    QCOMPARE(TIniFile(ini).ReadInteger(u"WinPos"_s, u"State"_s, -1), 0);
}

void TestPlacement::savingReplacesTheFileOnce()
{
    FormFixture f(false);
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    writeFile(ini, "[Export]\r\nFileName=/x/list.txt\r\n");
    TForm1 *form = f.create();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QRect shown = form->geometry();
    // The watch starts after the window is shown, so only the writes made while saving are
    // counted.
    FileChanges changes(f.programDir());
    QVERIFY(changes.ok());
    f.destroy();
    changes.collect("Tamberlink.ini");
    // Exactly one rename onto the name, and no write closed under that name: the file is replaced
    // once rather than rewritten in place.
    QCOMPARE(changes.replaced, 1);
    QCOMPARE(changes.writtenInPlace, 0);
    QCOMPARE(contentOf(ini),
             QStringLiteral("[Export]\r\nFileName=/x/list.txt\r\n[WinPos]\r\nLeft=%1\r\nTop=%2\r\n"
                            "Width=%3\r\nHeight=%4\r\nState=0\r\n")
                     .arg(shown.x())
                     .arg(shown.y())
                     .arg(shown.width())
                     .arg(shown.height())
                     .toUtf8());
}

void TestPlacement::settingsFileThatRefusesAtClose()
{
    // Closed by the user: the box shows while the window closes, once.
    FormFixture f;
    const QString ini = f.filePath(u"Tamberlink.ini"_s);
    // An empty file made read-only for its owner, so saving to it fails.
    writeFile(ini, "");
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    f.form()->show();
    // close still succeeds although the save fails.
    QVERIFY(f.form()->close());
    // The error names the file's full path.
    QCOMPARE(f.dialogs.errors(), QStringList {u"Unable to write to "_s + ini + u'.'});
    f.destroy();
    // Destroying the form after the close shows no second box.
    QCOMPARE(f.dialogs.errors().size(), 1);
    // The file stays as it was, empty.
    QCOMPARE(contentOf(ini), QByteArray());

    // Destroyed without a close: the same box.
    f.dialogs.clear();
    // A new form on the same read-only file, this time destroyed without being closed.
    f.create()->show();
    f.destroy();
    // After destroy the fixture holds no form.
    QVERIFY(!f.form());
    QCOMPARE(f.dialogs.errors(), QStringList {u"Unable to write to "_s + ini + u'.'});
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
