/*
 * Fetches one web address with a hand-built HTTP/1.1 GET over HttpExchange, following redirects
 * within one overall deadline and a bound on the body's size. start() checks the address and
 * resets state, requestNext() opens one exchange per hop, arrived() turns its answer into another
 * hop, a failure or the body, and finish() reports it through finished(). m_running guards that
 * report: once abandon() clears it, finish() does nothing, so a late deadline or answer is
 * dropped. Refusals made before any connection go through failLater(), so every outcome reaches
 * the caller from the event loop.
 */
#include "calendar/FeedDownload.h"

#include "calendar/FeedReader.h"
#include "online/HttpExchange.h"
#include "platform/Net.h"

namespace {

bool webScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool isHttps(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

quint16 portOf(const QUrl &url)
{
    return quint16(url.port(isHttps(url) ? 443 : 80));
}

} // namespace

FeedDownload::FeedDownload(QObject *parent) : QObject(parent), m_maxBytes(FeedReader::MaxBytes)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // One timer covers the whole download, redirects included; when it fires, finish() drops
        // the exchange and reports an empty body with this failure.
        finish({}, QStringLiteral("no complete answer within %1 ms").arg(m_timeoutMs));
    });
}

FeedDownload::~FeedDownload()
{
    abandon();
}

void FeedDownload::abandon()
{
    // Cleared first, so any finish() reached after this point reports nothing.
    m_running = false;
    m_deadline.stop();
    // The connection is dropped at once and what it read goes with it. From inside the exchange's own signal it is
    // deleted from the event loop instead; it reports nothing more either way.
    if (HttpExchange *exchange = m_exchange.release()) {
        exchange->disconnect(this);
        exchange->deleteLater();
        if (!exchange->isFinished())
            delete exchange;
    }
}

QByteArray FeedDownload::buildRequest(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal host holds colons and must be bracketed in the Host header, so "::1" is sent
    // as "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != (isHttps(url) ? 443 : 80))
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
           + "\r\nAccept: application/xml, text/xml, */*\r\nUser-Agent: Veltrane\r\nConnection: close\r\n\r\n";
}

void FeedDownload::failLater(const QString &failure)
{
    // Queued, so the caller receives the signal after start() has returned, never from inside it.
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            emit finished({}, failure);
        },
        Qt::QueuedConnection);
}

void FeedDownload::start(const QUrl &url)
{
    // Any download still running is dropped first, so it emits nothing after this start.
    abandon();
    if (!url.isValid() || !webScheme(url) || url.host().isEmpty()) {
        failLater(QStringLiteral("not a web address: ") + url.toString());
        return;
    }
    if (!NetModule::factory()) {
        failLater(QString::fromLatin1(NetModule::Missing));
        return;
    }
    m_url = url;
    m_redirects = 0;
    m_running = true;
    m_clock.start();
    // m_clock and the deadline start together before the first hop; requestNext() measures every
    // hop's share against m_clock.
    m_deadline.start(m_timeoutMs);
    requestNext();
}

void FeedDownload::requestNext()
{
    // Each hop has what is left of the one deadline, never a fresh one.
    const int left = int(qMax<qint64>(1, m_timeoutMs - m_clock.elapsed()));
    // With 10000 ms in all and 9200 ms elapsed, this hop gets 800 ms for both of its timeouts; the
    // floor of 1 keeps the value positive once the time has run out.
    m_exchange
        = std::make_unique<HttpExchange>(m_url.host(), portOf(m_url), buildRequest(m_url), HttpTimeouts{left, left});
    m_exchange->setTls(isHttps(m_url));
    m_exchange->setMaxBodyBytes(m_maxBytes);
    connect(m_exchange.get(), &HttpExchange::finished, this, &FeedDownload::arrived);
    m_exchange->start();
}

void FeedDownload::arrived()
{
    // Without a current exchange there is nothing to read.
    if (!m_exchange)
        return;
    if (!m_exchange->failure().isEmpty()) {
        finish({}, m_exchange->failure());
        return;
    }
    const HttpResponse response = m_exchange->takeResponse();
    const QString status
        = QStringLiteral("HTTP status %1 %2").arg(response.status).arg(QString::fromLatin1(response.reason.left(100)));
    const QByteArray location = response.header("Location");
    // A 3xx answer with no Location header is not followed; it falls through to the status check
    // below and fails there.
    if (response.status >= 300 && response.status < 400 && !location.isEmpty()) {
        // A relative Location, such as "/feed.xml", is resolved against the address of the current
        // hop.
        const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
        if (!webScheme(next) || next.host().isEmpty()) {
            finish({}, status + QStringLiteral(": redirected to %1, which is not a web address").arg(next.toString()));
            return;
        }
        // m_redirects counts the hops already followed, so with MaxRedirects at 5 the sixth
        // redirect in a row fails.
        if (m_redirects == MaxRedirects) {
            finish({}, QStringLiteral("more than %1 redirects in a row (the last to %2)")
                           .arg(MaxRedirects)
                           .arg(next.toString()));
            return;
        }
        ++m_redirects;
        m_url = next;
        // The answer that redirected goes from the event loop: this runs inside its signal.
        m_exchange.release()->deleteLater();
        requestNext();
        return;
    }
    if (response.status < 200 || response.status > 299) {
        finish({}, status);
        return;
    }
    // Only a 2xx answer delivers its body.
    finish(response.body, {});
}

void FeedDownload::finish(const QByteArray &body, const QString &failure)
{
    // Already reported or abandoned: a second outcome is dropped.
    if (!m_running)
        return;
    // The exchange is gone and the timer stopped before the signal, so a slot that calls start()
    // again begins from a download that is not running.
    abandon();
    emit finished(body, failure);
}
