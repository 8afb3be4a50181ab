/*
 * Runs a scripted HTTP/1.x server: accept() registers each connection, readFrom() buffers bytes
 * per socket until a whole request (head plus Content-Length body) has arrived, records it, asks
 * the handler for a Reply and writes it back. The static builders assemble raw reply bytes and
 * flags, and stream() then feeds a Reply's endless bytes, either paced by a timer or refilled as
 * the kernel drains the socket. m_pending holds unparsed bytes per socket and m_open tracks live
 * connections; both lose a socket when it disconnects.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

// Linear scan in arrival order, so with duplicate names the first wins; a missing header gives an
// empty array.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QByteArray> LoopbackHttpServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first;
    return names;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent)
{
    // Until setHandler is called, every request gets a 200 with body "hello" and Content-Length 5.
    m_handler = [](const Request &) {
        return reply(200, "OK", "hello");
    };
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The open connections die with the server; their handlers must not run into a half-destroyed one.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system pick a free port; port() reads the chosen one back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

LoopbackHttpServer::Reply LoopbackHttpServer::reply(int status, const QByteArray &reason, const QByteArray &body,
                                                    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    bool framed = false;
    for (const auto &h : headers) {
        raw += h.first + ": " + h.second + "\r\n";
        // Any caller-given Content-Length or Transfer-Encoding suppresses the automatic length, so
        // tests can send wrong or conflicting framing: {"Transfer-Encoding","chunked"} with body
        // "abc" writes "abc" raw after the blank line.
        framed = framed || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0
                 || h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    }
    if (!framed)
        raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    raw += "\r\n" + body;
    return Reply{raw, false, false, 0, {}, 0, false};
}

LoopbackHttpServer::Reply LoopbackHttpServer::replyUntilClose(int status, const QByteArray &reason,
                                                              const QByteArray &body)
{
    // HTTP/1.0 with no length header: the client can find the body's end only when the connection
    // closes, which happens because keepOpen is false.
    return Reply{
        "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason + "\r\n\r\n" + body, false, false, 0, {}, 0, false};
}

LoopbackHttpServer::Reply LoopbackHttpServer::replyChunked(int status, const QByteArray &reason, const QByteArray &body,
                                                           int chunkSize)
{
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    // chunkSize must be positive or the loop never advances; the last piece may be shorter, e.g.
    // 10 bytes with chunkSize 4 gives 4, 4 and 2, each size in hex with an extension the client
    // must skip.
    for (qsizetype at = 0; at < body.size(); at += chunkSize) {
        const QByteArray piece = body.mid(at, chunkSize);
        raw += QByteArray::number(piece.size(), 16) + ";ext=1\r\n" + piece + "\r\n";
    }
    raw += "0\r\n\r\n";
    return Reply{raw, false, false, 0, {}, 0, false};
}

LoopbackHttpServer::Reply LoopbackHttpServer::endlessBody(bool chunked)
{
    Reply r;
    r.keepOpen = true;
    if (chunked) {
        r.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // 0x4000 is 16384, and "4000" is that size in hex, so each repetition is one well-formed
        // chunk and the closing zero chunk never comes.
        r.endless = "4000\r\n" + QByteArray(0x4000, 'x') + "\r\n";
    } else {
        r.raw = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n";
        r.endless = QByteArray(0x4000, 'x');
    }
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::endlessHeaders()
{
    Reply r;
    r.keepOpen = true;
    r.raw = "HTTP/1.1 200 OK\r\n";
    // Each repetition adds another header line, never the blank line that would end the head.
    r.endless = "X-Filler: " + QByteArray(500, 'h') + "\r\n";
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::slowDrip(int dripMs)
{
    Reply r;
    r.keepOpen = true;
    // The announced length is far beyond what the drip delivers, so the body does not complete.
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
    r.endless = "<";
    r.dripMs = dripMs;
    return r;
}

void LoopbackHttpServer::stream(QTcpSocket *socket, const Reply &reply)
{
    if (reply.dripMs > 0) {
        auto *drip = new QTimer(socket);
        // The timer is a child of the socket and dies with it; at cycles through endless, so "ab"
        // would send a, b, a, b...
        QObject::connect(drip, &QTimer::timeout, socket, [socket, bytes = reply.endless, at = qsizetype(0)]() mutable {
            socket->write(bytes.mid(at++ % bytes.size(), 1));
        });
        drip->start(reply.dripMs);
        return;
    }
    // As fast as the client reads, never faster: what the client does not take stays in the kernel's buffers,
    // not in this process.
    const auto refill = [socket, bytes = reply.endless] {
        // The loop also stops as soon as the socket leaves ConnectedState.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(bytes);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

LoopbackHttpServer::Reply LoopbackHttpServer::silent()
{
    // Nothing is written and nothing closes; the connection stays in m_open until the client
    // closes it.
    return Reply{{}, true, false, 0, {}, 0, false};
}

LoopbackHttpServer::Reply LoopbackHttpServer::delayed(Reply reply, int delayMs)
{
    reply.delayMs = delayMs;
    return reply;
}

void LoopbackHttpServer::accept()
{
    // Drains every pending connection, since one newConnection signal can cover several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_open.insert(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            readFrom(socket);
        });
        // deleteLater keeps the socket alive until its own signal has finished.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            m_open.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::readFrom(QTcpSocket *socket)
{
    // operator[] creates an empty buffer for a new socket; bytes persist across readyRead calls
    // until a request is complete.
    QByteArray &buf = m_pending[socket];
    buf += socket->readAll();
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request r;
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    r.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // A missing or unparsable Content-Length gives 0, so the request is head only and chunked
    // request bodies are not decoded; a head ending at 100 with length 20 needs 124 buffered
    // bytes.
    const qsizetype length = r.header("Content-Length").toLongLong();
    if (buf.size() < headEnd + 4 + length)
        return;
    r.body = buf.mid(headEnd + 4, length);
    r.raw = buf.left(headEnd + 4 + length);
    // Bytes of a following request stay buffered, but each call parses at most one request, so
    // they wait for the next readyRead.
    buf.remove(0, headEnd + 4 + length);
    m_requests.append(r);

    // The request is recorded before the handler runs, so silent replies still appear in
    // requests().
    const Reply answer = m_handler(r);
    if (answer.silent)
        return;
    // Captures the reply by value so a delayed send still has it; the delay timer is parented to
    // the socket, so a deleted socket cancels it.
    auto send = [socket, answer] {
        socket->write(answer.raw);
        if (answer.reset) {
            socket->flush();
            // Linger of zero: closing sends RST, not FIN.
            const linger abrupt{1, 0};
            // flush pushes the raw bytes to the kernel first so they leave before the reset.
            setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof(abrupt));
            socket->abort();
        } else if (!answer.endless.isEmpty())
            stream(socket, answer);
        else if (!answer.keepOpen)
            socket->disconnectFromHost();
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, send);
    else
        send();
}
