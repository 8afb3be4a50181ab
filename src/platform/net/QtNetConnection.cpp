/*
 * Wraps one Qt TCP or TLS socket behind the NetConnection interface and turns the socket's signals
 * into calls on the Hooks given at construction. A TLS error, a socket error or a disconnection
 * each goes through end, which calls the ended hook at most once because of m_ended. The socket is
 * a Qt child of this object until dropSocket detaches it and schedules its deletion. closeAfter is
 * the graceful exit: it silences the hooks, sends a last message and deletes this object once the
 * peer disconnects or the timeout fires.
 */
#include "platform/net/QtNetConnection.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Qt reports a reset by the peer as the same "remote host closed" as an orderly close; the kernel still tells them
// apart: after a reset the connection is gone (CLOSE), after a close it waits for our side (CLOSE_WAIT).
bool wasReset(const QTcpSocket *socket)
{
    // Without a descriptor the kernel cannot be asked, so the close is treated as orderly rather
    // than as a reset.
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof(info);
    // A failing getsockopt also counts as no reset.
    return getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
}

const QString kReset = QStringLiteral("The peer reset the connection");

} // namespace

QtNetConnection::QtNetConnection(Hooks hooks, bool tls, const QByteArray &extraCaPem) : m_hooks(std::move(hooks))
{
    // A hook may delete this object: each runs from a copy, and nothing of this object is touched after it.
    if (tls) {
        auto *socket = new QSslSocket(this);
        m_socket = socket;
        // The default configuration is replaced only when extra certificates are given.
        if (!extraCaPem.isEmpty()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            // Naming CA certificates switches off the on-demand loading of the system's: add those explicitly.
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates()
                                            + QSslCertificate::fromData(extraCaPem, QSsl::Pem));
            socket->setSslConfiguration(configuration);
        }
        // No ignoreSslErrors is ever called, so a certificate that fails verification raises
        // sslErrors and ends the connection as TlsRefused.
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        connect(socket, &QSslSocket::encrypted, this, [this] {
            if (auto hook = m_hooks.encrypted)
                hook();
        });
        connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            QStringList texts;
            for (const QSslError &e : errors)
                texts << e.errorString();
            // All errors are joined into one text with "; ". Because end runs only once, a later
            // errorOccurred or disconnected signal from the same failure adds nothing.
            end(End::TlsRefused, texts.join(QStringLiteral("; ")));
        });
    } else {
        m_socket = new QTcpSocket(this);
    }
    QTcpSocket *socket = m_socket;
    connect(socket, &QTcpSocket::connected, this, [this] {
        if (auto hook = m_hooks.connected)
            hook();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (auto hook = m_hooks.readyRead)
            hook();
    });
    // A remote close splits into two cases: a reset detected by the kernel is Failed, and an
    // orderly close is Closed with Qt's text. Any other error is Failed.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError && wasReset(m_socket))
            end(End::Failed, kReset);
        else if (error == QAbstractSocket::RemoteHostClosedError)
            end(End::Closed, m_socket->errorString());
        else
            end(End::Failed, m_socket->errorString());
    });
    // UnknownSocketError here means no error was recorded, so the disconnection ends as Closed
    // with no text.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (m_socket->error() == QAbstractSocket::UnknownSocketError)
            end(End::Closed, {});
        else if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
            end(End::Closed, m_socket->errorString());
        else
            end(End::Failed, m_socket->errorString());
    });
}

QtNetConnection::~QtNetConnection()
{
    // dropSocket cuts the signal connections before aborting the socket, so the abort cannot call
    // a hook while this object is being destroyed.
    dropSocket();
}

void QtNetConnection::dropSocket()
{
    // The guarded pointer is cleared first, so every method that checks m_socket sees no socket
    // from here on.
    if (QTcpSocket *socket = m_socket.data()) {
        m_socket.clear();
        socket->disconnect(this);
        socket->abort();
        // Unparenting keeps the socket from being deleted together with this object; deleteLater
        // frees it from the event loop instead.
        socket->setParent(nullptr);
        socket->deleteLater();
    }
}

void QtNetConnection::end(End how, const QString &text)
{
    if (m_ended)
        return;
    m_ended = true;
    if (auto hook = m_hooks.ended)
        hook(how, text);
}

void QtNetConnection::connectToHost(const QString &host, quint16 port)
{
    if (m_socket)
        m_socket->connectToHost(host, port);
}

void QtNetConnection::write(const QByteArray &data)
{
    if (m_socket)
        m_socket->write(data);
}

QByteArray QtNetConnection::readAll()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 QtNetConnection::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

bool QtNetConnection::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void QtNetConnection::startClientEncryption(const QString &peerName)
{
    auto *socket = qobject_cast<QSslSocket *>(m_socket.data());
    if (!socket) {
        // The failure is queued rather than reported at once, so the ended hook never runs inside
        // the caller's own call to startClientEncryption.
        QMetaObject::invokeMethod(
            this,
            [this] {
                end(End::Failed, QStringLiteral("TLS was not prepared for this connection"));
            },
            Qt::QueuedConnection);
        return;
    }
    // Verification checks the certificate against this name, which need not be the host name given
    // to connectToHost.
    socket->setPeerVerifyName(peerName);
    socket->startClientEncryption();
}

void QtNetConnection::closeAfter(const QByteArray &last, int timeoutMs)
{
    // Clearing the hooks and setting m_ended first means nothing the socket does from here on
    // reaches the caller, not even the ended hook.
    m_hooks = {};
    m_ended = true;
    QTcpSocket *socket = m_socket.data();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    // The socket's earlier connections to this object are cut, so its coming disconnect no longer
    // routes to end.
    socket->disconnect(this);
    socket->write(last);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // If the peer never closes its side, the timer still deletes this object after timeoutMs.
    QTimer::singleShot(timeoutMs, this, &QObject::deleteLater);
    socket->disconnectFromHost();
}
