// One running program per program folder. The first start listens on a local socket named
// after its folder, in the user's runtime folder; a later start of the same folder connects,
// hands over its paths and ends, and the running window comes to the front and takes them in.
//
// Deciding who is first happens under a lock beside the socket, so that two starts at the same
// moment cannot both become it; the socket a crashed program left is taken over. Where no
// runtime folder can be had or the socket cannot be made, the program runs alone, as before.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // What a later start hands over.
    struct Handover
    {
        QStringList paths;
        // The Wayland desktop's token that lets the window take the focus, where the start
        // had one (XDG_ACTIVATION_TOKEN).
        QByteArray activationToken;
    };

    enum class Role {
        First, // listening: later starts reach this one
        HandedOver, // a running program took the paths; this one ends
        Refused, // a running program did not take them (error() says why); this one ends
        Alone, // no socket: runs on its own
    };

    // The socket and lock names of the program folder, in runtimeFolder (empty: the user's
    // runtime folder).
    explicit SingleInstance(const QString &programFolder, QString runtimeFolder = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the paths to a running program of the folder, or becomes the one later starts
    // reach.
    Role claim(const Handover &handover);
    QString error() const { return m_error; }
    QString socketPath() const { return m_socketPath; }

    // How long a start waits for the running program to take its paths.
    static constexpr int AnswerTimeoutMs = 10000;

Q_SIGNALS:
    void handedOver(const SingleInstance::Handover &handover);

private:
    enum class Answer { Taken, Failed, NobodyListens };
    Answer handOver(const Handover &handover);
    void acceptConnections();

    QString m_socketPath;
    QString m_error;
    QLocalServer *m_server = nullptr;
};
