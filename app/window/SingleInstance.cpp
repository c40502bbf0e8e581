#include "window/SingleInstance.h"

#include "platform/PathText.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 Magic = 0x54424C4B; // "TBLK"
constexpr quint32 ProtocolVersion = 1;
constexpr quint8 TakenAnswer = 1;

// The lock around the decision who is first, released when it goes out of scope.
class DecisionLock
{
public:
    explicit DecisionLock(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~DecisionLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DecisionLock(const DecisionLock &) = delete;
    DecisionLock &operator=(const DecisionLock &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

QByteArray encoded(const SingleInstance::Handover &handover)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    QList<QByteArray> paths;
    paths.reserve(handover.paths.size());
    for (const QString &path : handover.paths)
        paths.append(PathText::toBytes(path));
    out << Magic << ProtocolVersion << handover.activationToken << paths;
    return message;
}

enum class Reading { Incomplete, Foreign, Whole };

// Reads a whole hand-over from the socket's data so far, or nothing while it is incomplete;
// data that is no hand-over of this version is Foreign.
Reading decoded(QDataStream &in, SingleInstance::Handover &handover)
{
    in.startTransaction();
    quint32 magic = 0;
    quint32 version = 0;
    QList<QByteArray> paths;
    in >> magic >> version;
    if (in.status() == QDataStream::Ok && (magic != Magic || version != ProtocolVersion)) {
        in.abortTransaction();
        return Reading::Foreign;
    }
    in >> handover.activationToken >> paths;
    if (!in.commitTransaction())
        return Reading::Incomplete;
    handover.paths.clear();
    for (const QByteArray &path : std::as_const(paths))
        handover.paths.append(PathText::fromBytes(path));
    return Reading::Whole;
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QString runtimeFolder, QObject *parent)
    : QObject(parent)
{
    if (runtimeFolder.isEmpty())
        runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder.isEmpty() || !QFileInfo(runtimeFolder).isDir())
        return;
    // The folder as the program finds itself, links resolved: two links to one folder are one
    // program.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray key = QCryptographicHash::hash(
            PathText::toBytes(canonical.isEmpty() ? programFolder : canonical),
            QCryptographicHash::Sha256);
    m_socketPath = QDir(runtimeFolder)
                           .filePath(QStringLiteral("tamberlink-")
                                     + QString::fromLatin1(key.toHex().left(32)));
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::claim(const Handover &handover)
{
    m_error.clear();
    if (m_socketPath.isEmpty())
        return Role::Alone;
    const DecisionLock lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.held())
        return Role::Alone;

    switch (handOver(handover)) {
    case Answer::Taken:
        return Role::HandedOver;
    case Answer::Failed:
        // A program of this folder runs but did not take the paths: never a second program
        // on the same list.
        return Role::Refused;
    case Answer::NobodyListens:
        break;
    }

    // Nobody listens: a socket left there is a crashed program's.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return Role::Alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::First;
}

SingleInstance::Answer SingleInstance::handOver(const Handover &handover)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // A running program's socket takes the connection at once, also while the program is busy
    // (its system queues it); a crashed one's refuses it.
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return Answer::NobodyListens;
    const QByteArray message = encoded(handover);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(AnswerTimeoutMs)) {
            m_error = QStringLiteral("the running program does not take the paths: ")
                    + socket.errorString();
            return Answer::Failed;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerTimeoutMs)) {
            m_error =
                    QStringLiteral("the running program does not answer: ") + socket.errorString();
            return Answer::Failed;
        }
    }
    char answer = 0;
    socket.read(&answer, 1);
    if (quint8(answer) != TakenAnswer) {
        m_error = QStringLiteral("the running program refused the paths");
        return Answer::Failed;
    }
    return Answer::Taken;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The stream lives as long as the connections that use it, which go with the socket.
        const auto in = std::make_shared<QDataStream>(socket);
        in->setVersion(QDataStream::Qt_6_0);
        const auto readSome = [this, socket, in] {
            Handover handover;
            switch (decoded(*in, handover)) {
            case Reading::Incomplete:
                return;
            case Reading::Foreign:
                socket->abort();
                return;
            case Reading::Whole:
                break;
            }
            const char answer = char(TakenAnswer);
            socket->write(&answer, 1);
            socket->flush();
            Q_EMIT handedOver(handover);
        };
        connect(socket, &QLocalSocket::readyRead, this, readSome);
        if (socket->bytesAvailable() > 0)
            readSome();
    }
}
