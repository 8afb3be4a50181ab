// Downloads the weekly calendar feed without making anyone wait: bounded in time and size, http or https.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <memory>

class HttpExchange;

/*
 *   FeedDownload download;
 *   connect(&download, &FeedDownload::finished, ...);   // (body, failure): failure empty on success
 *   download.start(QUrl("http://127.0.0.1:8081/ffcal_week_this.xml"));
 *
 * start() returns at once; finished() comes exactly once per start(), from the event loop. The whole
 * exchange (look-up, connect, redirects, body) has `timeoutMs` in all; a body beyond `maxBytes`, an error
 * status, a redirect to anything but http or https, or more than five redirects fail it. No proxy is used. Without
 * the network module it fails as a network failure does.
 *
 * Every way it ends (the answer, a failure, the deadline, the size bound) closes the connection and lets go of
 * what was received at that moment, whatever the server goes on sending: the transfer runs on this program's own
 * HTTP reader, whose bounds hold for the status line and headers too.
 */
class FeedDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;
    /// Redirects followed in a row; one more fails the download.
    static constexpr int MaxRedirects = 5;

    explicit FeedDownload(QObject *parent = nullptr);
    ~FeedDownload() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    bool isRunning() const { return m_running; }

    /// Starts the GET; a download still running is abandoned first (it reports nothing).
    void start(const QUrl &url);

    /// The request for url as written on the wire.
    static QByteArray buildRequest(const QUrl &url);

signals:
    void finished(const QByteArray &body, const QString &failure);

private:
    void requestNext();
    void arrived();
    void finish(const QByteArray &body, const QString &failure);
    void abandon();
    /// Reported from the event loop, like every other outcome.
    void failLater(const QString &failure);

    std::unique_ptr<HttpExchange> m_exchange;
    QTimer m_deadline;
    QElapsedTimer m_clock;
    QUrl m_url;
    int m_redirects = 0;
    bool m_running = false;
    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_maxBytes;
};
