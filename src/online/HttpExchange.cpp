/*
 * Runs one HTTP request over a NetConnection and parses the reply with HttpResponseParser. start()
 * sets a connect timer and a total timer and opens the connection. It writes the request once the
 * connection is connected, or once encrypted when m_tls is set. Each readable chunk is fed to the
 * parser until the parser reports done or bad, or the peer closes. finish() is the single exit: it
 * stores the failure text, stops both timers and emits finished() once; m_finished is the guard
 * every hook checks. run() wraps all this in a local event loop for callers that block, turning
 * failures into Failure.
 */
#include "online/HttpExchange.h"

#include "online/HttpResponseParser.h"

#include "platform/Failure.h"
#include "platform/Net.h"

#include <QEventLoop>
#include <QTimer>

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // Header names match without regard to case. The first match wins, an absent header gives an
    // empty value, and headerValues() returns every match in order.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QByteArray> HttpResponse::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            values << h.second;
    return values;
}

QString HttpResponse::statusLine() const
{
    // The reason phrase is the server's own text and goes on into logs and boxes: no control characters, and no
    // more of it than a reason needs.
    QByteArray said;
    // Bytes below 0x20 and DEL are dropped. A reason longer than MaxReasonBytes is cut to that
    // length and marked with "...".
    for (const char c : reason.left(MaxReasonBytes))
        if (uchar(c) >= 0x20 && uchar(c) != 0x7f)
            said += c;
    if (reason.size() > MaxReasonBytes)
        said += "...";
    // The version is cut to 16 bytes as well.
    return QString::fromLatin1(version.left(16) + ' ' + QByteArray::number(status) + ' ' + said);
}

class HttpExchange::Parser : public HttpResponseParser
{
public:
    using HttpResponseParser::HttpResponseParser;
};

HttpExchange::HttpExchange(const QString &host, quint16 port, const QByteArray &request, const HttpTimeouts &timeouts,
                           bool bodyless, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_port(port),
      m_request(request),
      m_timeouts(timeouts),
      m_parser(std::make_unique<Parser>(bodyless))
{}

// An exchange built with a failure never connects; start() only reports that failure through
// finished().
HttpExchange::HttpExchange(const QString &failure, QObject *parent)
    : QObject(parent), m_parser(std::make_unique<Parser>(false)), m_failure(failure)
{}

void HttpExchange::setMaxBodyBytes(qint64 bytes)
{
    m_parser->setMaxBodyBytes(bytes);
}

// Dropping the connection is quiet: nothing reaches the handlers of an exchange that is going away.
HttpExchange::~HttpExchange() = default;

void HttpExchange::start()
{
    // start() acts once: a second call while connecting, after finishing or after the timers exist
    // does nothing.
    if (m_connection || m_finished || m_connectTimer)
        return;
    NetFactory *net = m_failure.isEmpty() ? NetModule::factory() : nullptr;
    if (m_failure.isEmpty() && !net)
        m_failure = QString::fromLatin1(NetModule::Missing);
    if (!m_failure.isEmpty()) {
        // The finish is queued so that finished() arrives after start() returns, once the caller
        // is listening for it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                finish(m_failure);
            },
            Qt::QueuedConnection);
        return;
    }
    m_connectTimer = new QTimer(this);
    m_totalTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_totalTimer->setSingleShot(true);
    // The connect timer stops in the connected hook. The total timer runs until finish(), so it
    // covers connecting, sending and reading.
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        finish(QStringLiteral("Connect timed out."));
    });
    connect(m_totalTimer, &QTimer::timeout, this, [this] {
        finish(QStringLiteral("Read timed out."));
    });
    NetConnection::Hooks hooks;
    hooks.connected = [this] {
        m_connectTimer->stop();
        if (m_tls)
            m_connection->startClientEncryption(m_host);
        else
            m_connection->write(m_request);
    };
    hooks.encrypted = [this] {
        m_connection->write(m_request);
    };
    hooks.readyRead = [this] {
        readAvailable();
    };
    hooks.ended = [this](NetConnection::End how, const QString &text) {
        if (how == NetConnection::End::Closed)
            closed();
        else if (how == NetConnection::End::TlsRefused)
            finish(QStringLiteral("TLS with %1 failed: %2").arg(m_host, text));
        else
            finish(text);
    };
    // Without TLS support the exchange fails before any connection is created, again through a
    // queued finish.
    if (m_tls && !net->supportsTls()) {
        m_failure = QStringLiteral("TLS is not available here");
        QMetaObject::invokeMethod(
            this,
            [this] {
                finish(m_failure);
            },
            Qt::QueuedConnection);
        return;
    }
    m_connection = net->createConnection(std::move(hooks), m_tls);

    m_connectTimer->start(m_timeouts.connectMs);
    m_totalTimer->start(m_timeouts.totalMs);
    // A failure the socket reports inside connectToHost() (a refused loopback port) is told after it returns.
    m_starting = true;
    m_connection->connectToHost(m_host, m_port);
    m_starting = false;
    if (m_finished)
        QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

HttpResponse HttpExchange::takeResponse()
{
    return m_parser->take();
}

void HttpExchange::readAvailable()
{
    if (m_finished)
        return;
    // The parser takes the bytes as they come. A complete response finishes with an empty failure,
    // even if the connection stays open.
    m_parser->feed(m_connection->readAll());
    if (m_parser->bad())
        finish(m_parser->error());
    else if (m_parser->done())
        finish({});
}

void HttpExchange::closed()
{
    if (m_finished)
        return;
    // Bytes still buffered are fed before the parser learns of the close, so a body ended by the
    // close is complete here.
    m_parser->feed(m_connection->readAll());
    m_parser->closed();
    finish(m_parser->bad() ? m_parser->error() : QString());
}

void HttpExchange::finish(const QString &failure)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    if (m_connectTimer)
        m_connectTimer->stop();
    if (m_totalTimer)
        m_totalTimer->stop();
    // Quietly, and safely from inside the connection's own hook.
    if (!failure.isEmpty())
        m_connection.reset();
    if (!m_starting)
        emit finished();
}

HttpResponse HttpExchange::run(const QString &host, quint16 port, const QByteArray &request,
                               const HttpTimeouts &timeouts, bool bodyless)
{
    // The exchange lives on the stack and the nested loop runs until finished(), so run() blocks
    // its caller.
    HttpExchange exchange(host, port, request, timeouts, bodyless);
    QEventLoop loop;
    connect(&exchange, &HttpExchange::finished, &loop, &QEventLoop::quit);
    exchange.start();
    loop.exec();
    if (!exchange.isFinished()) {
        // The event loop was told to end from outside (the program is ending).
        throw Failure(QStringLiteral("Request cancelled."));
    }
    if (!exchange.failure().isEmpty())
        throw Failure(exchange.failure());
    return exchange.takeResponse();
}

QUrl HttpExchange::requestUrl(const QUrl &server, const QByteArray &target)
{
    QUrl url = server;
    const QUrl relative = QUrl::fromEncoded(target.startsWith('/') ? target : '/' + target);
    url.setPath(relative.path());
    url.setQuery(relative.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QByteArray HttpExchange::hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal contains ':' and is bracketed. Port 80, also assumed when the URL has none,
    // is left out, e.g. "[::1]:8080" but "example.org".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(80);
    return port == 80 ? host : host + ':' + QByteArray::number(port);
}
