#include "window/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>

bool DesktopFileManager::showItems(const QList<QUrl> &items)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QStringList uris;
    for (const QUrl &item : items)
        uris.append(QString::fromLatin1(item.toEncoded()));
    const QString name = QStringLiteral("org.freedesktop.FileManager1");
    QDBusMessage call =
            QDBusMessage::createMethodCall(name, QStringLiteral("/org/freedesktop/FileManager1"),
                                           name, QStringLiteral("ShowItems"));
    // No startup notification id: the file manager raises its window as it sees fit.
    call << uris << QString();
    // Where no file manager is registered or can be started, the bus answers with an error at
    // once; one that is started by the call answers once it runs.
    const QDBusMessage reply = bus.call(call, QDBus::Block);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DesktopFileManager::openFolder(const QUrl &folder)
{
    return QDesktopServices::openUrl(folder);
}
