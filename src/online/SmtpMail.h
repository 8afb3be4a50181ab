// Sends one mail to an SMTP server without ever waiting: connect, greet, switch to TLS when offered, log in,
// hand over the mail, quit. The outcome comes back as one signal.
#pragma once

#include "online/SmtpReplyReader.h"
#include "platform/Net.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

/// The server and the account the mail goes through.
struct SmtpServer
{
    /// How the exchange is protected.
    enum class Tls {
        /// Implicit on port 465, STARTTLS when offered on any other.
        ByPort,
        /// STARTTLS when the server offers it.
        StartTls,
        /// TLS from the first byte, before the greeting.
        Implicit,
    };
    /// The port on which mail servers speak TLS from the first byte.
    static constexpr quint16 ImplicitTlsPort = 465;

    QString host;
    quint16 port = 25;
    /// Empty: no login is tried.
    QString user;
    QString password;
    Tls tls = Tls::ByPort;
    /// The user allowed the account's name and password to cross without TLS.
    bool allowPlainLogin = false;

    bool implicitTls() const { return tls == Tls::Implicit || (tls == Tls::ByPort && port == ImplicitTlsPort); }
};

/// One mail: the envelope and the whole message (headers, an empty line, the body). Line ends in content may be
/// CRLF, CR or LF; they go out as CRLF, and a line that begins with "." is sent with one more.
struct SmtpEnvelope
{
    QString from;
    QString to;
    QByteArray content;
};

/// The exchange: with implicit TLS, the TLS handshake first (the peer verified), then everything below inside it;
/// greeting 220; "EHLO host" (on any reply but 250, "HELO host" → 250); when EHLO offers STARTTLS,
/// "STARTTLS" → 220, TLS with the peer verified, then EHLO again, so that a password never crosses in clear;
/// "RSET" (any reply); when an account is set and the server announces AUTH LOGIN: "AUTH LOGIN" → 334, user in
/// base64 → 334, password in base64 → 235, but only inside TLS unless the server allows plain login: without TLS
/// the exchange ends there, before anything of the account is sent (a server that offers no STARTTLS may be a
/// man in the middle who removed it); "MAIL FROM:<from>" → 250; "RCPT TO:<to>" → 250 or 251; "DATA" → 354,
/// the content, "." → 250; then "QUIT" is written and the connection dropped without waiting for its reply.
/// Every wait is bounded: the connection by the connect time-out, and the whole exchange, from send() to the last
/// reply, by one deadline (30 s), so a server that answers a byte at a time cannot hold the mail up for longer.
class SmtpMail : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultConnectTimeoutMs = 5000;
    /// The whole exchange: connect, TLS, every command and reply.
    static constexpr int DefaultDeadlineMs = 30000;

    explicit SmtpMail(QObject *parent = nullptr);
    ~SmtpMail() override;

    /// Starts the exchange and returns at once; finished() follows exactly once, always from the event loop. A
    /// mail still under way is dropped first and reports its failure before this one's outcome.
    void send(const SmtpServer &server, const SmtpEnvelope &mail);
    bool isBusy() const { return m_connection != nullptr; }

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    /// The name given in EHLO/HELO; this computer's host name unless set.
    void setLocalName(const QString &name) { m_localName = name; }
    /// Certificates trusted beside the system's ones, in PEM (a test server's own certificate).
    void setExtraCaCertificates(const QByteArray &pem) { m_extraCa = pem; }

    /// The content as it goes out after "DATA": CRLF line ends, leading dots doubled, ending with ".\r\n".
    static QByteArray dataPayload(const QByteArray &content);
    /// This computer's host name when it is a usable EHLO name, otherwise "localhost".
    static QString defaultLocalName();

signals:
    /// ok: the server took the mail. Otherwise error says why (the server's reply, the network's failure or a
    /// time-out).
    void finished(bool ok, const QString &error);

private:
    enum class Step {
        Connect,
        ImplicitTlsHandshake,
        Greeting,
        Ehlo,
        Helo,
        StartTls,
        TlsHandshake,
        EhloAfterTls,
        Rset,
        AuthLogin,
        AuthUser,
        AuthPassword,
        MailFrom,
        RcptTo,
        Data,
        DataEnd,
    };

    void onConnected();
    void onReadyRead();
    void onEncrypted();
    void onEnded(NetConnection::End how, const QString &text);
    void onTimeout();
    void onDeadline();
    void handleReply(const SmtpReplyReader::Reply &reply);
    void readCapabilities(const SmtpReplyReader::Reply &reply);
    void afterGreeting();
    void startLogin();
    void command(Step next, const QByteArray &line);
    void expect(Step next);
    void finish(bool ok, const QString &error, bool sayQuit);

    std::unique_ptr<NetConnection> m_connection;
    SmtpReplyReader m_reader;
    /// The connect time-out.
    QTimer m_timer;
    /// The whole exchange's.
    QTimer m_deadline;
    Step m_step = Step::Connect;
    SmtpServer m_server;
    SmtpEnvelope m_mail;
    bool m_offersStartTls = false;
    bool m_offersLogin = false;
    bool m_encrypted = false;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_deadlineMs = DefaultDeadlineMs;
    QString m_localName;
    QByteArray m_extraCa;
};
