// The desktop's file manager on a session bus of the test's own: Show in File Manager's call
// reaches a service of org.freedesktop.FileManager1 as ShowItems with the items' URLs (their
// bytes kept) and an empty startup id, and is taken for answered only when a service took it.
#include "window/FileManager.h"

#include "platform/PathText.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.FileManager1");

// A file manager's interface that records what it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    QString startupId;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startUpId)
    {
        shown = uris;
        startupId = startUpId;
    }
};

} // namespace

class TestFileManagerBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void showItemsReachesTheServiceOnTheBus();
    void noServiceMeansNotShown();

private:
    QProcess m_bus;
    // The file manager answers on a connection of its own, from a thread of its own, while the
    // window's call waits.
    QThread m_serviceThread;
    FakeFileManager *m_service = nullptr;
};

void TestFileManagerBus::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    m_bus.start(daemon,
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(30000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    m_serviceThread.start();
    m_service = new FakeFileManager;
    m_service->moveToThread(&m_serviceThread);
    bool registered = false;
    QMetaObject::invokeMethod(
            m_service,
            [this, address, &registered] {
                QDBusConnection connection = QDBusConnection::connectToBus(
                        QString::fromLatin1(address), QStringLiteral("filemanager"));
                registered =
                        connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                                  m_service, QDBusConnection::ExportAllSlots)
                        && connection.registerService(ServiceName);
            },
            Qt::BlockingQueuedConnection);
    QVERIFY(registered);
}

void TestFileManagerBus::cleanupTestCase()
{
    if (m_service) {
        QMetaObject::invokeMethod(
                m_service,
                [this] {
                    QDBusConnection::disconnectFromBus(QStringLiteral("filemanager"));
                    delete m_service;
                },
                Qt::BlockingQueuedConnection);
        m_service = nullptr;
    }
    m_serviceThread.quit();
    m_serviceThread.wait();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished();
    }
}

void TestFileManagerBus::showItemsReachesTheServiceOnTheBus()
{
    const QUrl plain = PathText::toFileUrl(QStringLiteral("/tmp/a b#.txt"));
    const QUrl latin1 = PathText::toFileUrl(PathText::fromBytes("/tmp/caf\xE9.txt"));
    DesktopFileManager fileManager;
    QVERIFY(fileManager.showItems({plain, latin1}));
    QStringList shown;
    QString startupId = QStringLiteral("(not asked)");
    QMetaObject::invokeMethod(
            m_service,
            [&] {
                shown = m_service->shown;
                startupId = m_service->startupId;
            },
            Qt::BlockingQueuedConnection);
    QCOMPARE(shown,
             (QStringList {QStringLiteral("file:///tmp/a%20b%23.txt"),
                           QStringLiteral("file:///tmp/caf%E9.txt")}));
    QCOMPARE(startupId, QString());
}

void TestFileManagerBus::noServiceMeansNotShown()
{
    bool released = false;
    QMetaObject::invokeMethod(
            m_service,
            [&released] {
                released = QDBusConnection(QStringLiteral("filemanager"))
                                   .unregisterService(ServiceName);
            },
            Qt::BlockingQueuedConnection);
    QVERIFY(released);
    DesktopFileManager fileManager;
    QVERIFY(!fileManager.showItems({PathText::toFileUrl(QStringLiteral("/tmp/a.txt"))}));
}

QTEST_GUILESS_MAIN(TestFileManagerBus)
#include "tst_filemanagerbus.moc"
