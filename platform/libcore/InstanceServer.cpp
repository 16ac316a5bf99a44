#include "InstanceServer.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// A hand-over is a path or a short text; anything longer is refused, so a
// stray client cannot make the program allocate without bound.
constexpr quint32 maxTextBytes = 64 * 1024;
// Local sockets connect and take a short text at once or not at all; these
// bound the blocking calls of a second start, which has no window yet.
constexpr int connectMs = 1000;
constexpr int writeMs = 2000;

QPointer<InstanceServer>& currentServer()
{
    static QPointer<InstanceServer> s;
    return s;
}

QString sanitized(const QString& program)
{
    QString out;
    for (QChar c : program)
        out += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return out.isEmpty() ? QStringLiteral("Velmora") : out;
}

} // namespace

InstanceServer::InstanceServer(const QString& program, QObject* parent)
    : QObject(parent), m_program(program), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onConnection);
}

InstanceServer::~InstanceServer()
{
    if (currentServer() == this)
        currentServer() = nullptr;
}

QString InstanceServer::serverName(const QString& program)
{
    // The runtime folder is private to the user (Qt makes sure of its
    // permissions), so nobody else can squat the name or listen in.
    static const QString folder = [] {
        const QString f = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!f.isEmpty())
            QDir().mkpath(f);
        return f;
    }();
    const QString name = QStringLiteral("velmora-%1.sock").arg(sanitized(program));
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

bool InstanceServer::isRunning(const QString& program)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(program));
    const bool up = socket.waitForConnected(connectMs);
    socket.abort();
    return up;
}

bool InstanceServer::send(const QString& program, const QString& text)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(program));
    if (!socket.waitForConnected(connectMs))
        return false;
    QByteArray bytes = text.toUtf8();
    if (quint32(bytes.size()) > maxTextBytes)
        return false;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    frame += bytes;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(writeMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(writeMs);
    return true;
}

bool InstanceServer::listen()
{
    if (m_server->isListening())
        return true;
    // Qt puts a user-only socket in place by renaming, which would take the
    // name from a running instance: ask first. A socket file that nobody
    // answers on was left by a crash and is removed.
    if (isRunning(m_program))
        return false;
    const QString name = serverName(m_program);
    if (m_server->listen(name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

QString InstanceServer::fullServerName() const
{
    return m_server->fullServerName();
}

void InstanceServer::setReceiver(const void* owner, std::function<void(const QString&)> receiver)
{
    m_owner = owner;
    m_receiver = std::move(receiver);
    deliverPending();
}

void InstanceServer::clearReceiver(const void* owner)
{
    if (m_owner != owner)
        return;
    m_owner = nullptr;
    m_receiver = nullptr;
}

InstanceServer* InstanceServer::current()
{
    return currentServer();
}

void InstanceServer::setCurrent(InstanceServer* server)
{
    currentServer() = server;
}

void InstanceServer::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket)
{
    // One frame per connection: a four-byte big-endian length, then the text.
    if (socket->property("done").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    char head[4];
    socket->peek(head, 4);
    const quint32 size = qFromBigEndian<quint32>(head);
    if (size > maxTextBytes) {
        socket->setProperty("done", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + size))
        return;
    socket->read(4);
    const QString text = QString::fromUtf8(socket->read(size));
    socket->setProperty("done", true);
    // The receiver opens files and talks to the instrument, letting events
    // run meanwhile; the socket may go away then. So the text is handed on
    // from the event loop, never from inside the socket's own signal.
    m_pending << text;
    QMetaObject::invokeMethod(this, &InstanceServer::deliverPending, Qt::QueuedConnection);
}

void InstanceServer::deliverPending()
{
    // One text at a time: one that comes while the receiver is still busy
    // with the one before waits until it returns.
    if (m_delivering)
        return;
    const QPointer<InstanceServer> alive(this);
    m_delivering = true;
    while (m_receiver && !m_pending.isEmpty()) {
        const QString text = m_pending.takeFirst();
        Q_EMIT received(text);
        const auto receiver = m_receiver;
        receiver(text);
        if (!alive)
            return;
    }
    m_delivering = false;
}
