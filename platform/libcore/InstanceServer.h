#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The single-instance channel of a program: the first instance listens on
// a local socket named after the program in the user's private runtime
// folder, restricted to the user; a later start connects, hands over its
// text and ends. A socket left behind by a crashed instance (nobody listens)
// is removed and taken over.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit InstanceServer(const QString& program, QObject* parent = nullptr);
    ~InstanceServer() override;

    // The socket name of a program for the current user.
    static QString serverName(const QString& program);
    // True when an instance listens on the program's name.
    static bool isRunning(const QString& program);
    // Hands text to the instance that listens on the program's name; false
    // when none takes it.
    static bool send(const QString& program, const QString& text);

    // Starts listening, taking over a stale socket. False when another
    // instance listens or the socket cannot be made.
    bool listen();
    bool isListening() const;
    QString fullServerName() const;

    // Texts are delivered to the receiver from the event loop, one at a time
    // and in the order they came; those that arrive while none is set, or
    // while it is still busy with the one before, wait for it.
    void setReceiver(const void* owner, std::function<void(const QString&)> receiver);
    void clearReceiver(const void* owner);
    QStringList pending() const { return m_pending; }

    // The server that IsApplicationRunning() started in this process.
    static InstanceServer* current();
    static void setCurrent(InstanceServer* server);

Q_SIGNALS:
    // A text is about to reach the receiver.
    void received(const QString& text);

private:
    void onConnection();
    void readFrom(QLocalSocket* socket);
    void deliverPending();

    QString m_program;
    QLocalServer* m_server;
    const void* m_owner = nullptr;
    std::function<void(const QString&)> m_receiver;
    QStringList m_pending;
    bool m_delivering = false;
};
