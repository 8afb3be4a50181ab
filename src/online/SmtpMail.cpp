/*
 * Sends one mail over SMTP as a state machine driven by the connection's hooks. send() checks the
 * addresses and server, then creates a connection whose hooks lead into onConnected, onReadyRead,
 * onEncrypted and onEnded. Each reply the reader assembles goes to handleReply, which acts on
 * m_step; command() writes a line and names the step whose reply comes next. m_timer bounds only
 * the connect, and m_deadline bounds the whole exchange. Once a connection exists, every outcome
 * passes through finish(), which drops the connection and emits finished() from the event loop; a
 * newer send() ends the one under way first.
 */
#include "online/SmtpMail.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace {

// An address goes into a command line between angle brackets: nothing in it may end or break that line.
bool isSafeAddress(const QString &address)
{
    // An empty address, or one longer than 254 characters, is refused before its characters are
    // looked at.
    if (address.isEmpty() || address.size() > 254)
        return false;
    // Refuses control characters, space (anything below 0x21), DEL and angle brackets. For example
    // "a b@x" fails on the space, while non-ASCII characters pass.
    for (QChar c : address)
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return true;
}

// The AUTH line of EHLO names the methods after "AUTH " or "AUTH=" ("250-AUTH LOGIN PLAIN", "250-AUTH=LOGIN").
bool announcesLogin(const QByteArray &line)
{
    const QByteArray upper = line.trimmed().toUpper();
    if (!upper.startsWith("AUTH ") && !upper.startsWith("AUTH="))
        return false;
    // Both prefixes are five bytes long, so mid(5) starts at the first method. simplified()
    // collapses runs of spaces so the split gives exact words: "AUTH=LOGIN" gives {"LOGIN"}, and
    // "auth  plain login" (already uppercased) also matches.
    const QList<QByteArray> methods = upper.mid(5).simplified().split(' ');
    return methods.contains("LOGIN");
}

} // namespace

SmtpMail::SmtpMail(QObject *parent) : QObject(parent)
{
    // Both timers fire once per arming: m_timer for the connect, m_deadline for the whole
    // exchange.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmtpMail::onTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &SmtpMail::onDeadline);
}

// Dropping the connection aborts it quietly.
SmtpMail::~SmtpMail() = default;

QByteArray SmtpMail::dataPayload(const QByteArray &content)
{
    QByteArray out;
    // This is only an estimate (one spare byte per 40 for added CRs or stuffed dots, plus the
    // terminator); the array still grows if it is exceeded.
    out.reserve(content.size() + content.size() / 40 + 8);
    bool lineStart = true;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        // A CRLF pair, a lone CR and a lone LF each become one CRLF. For example "a\rb\n" becomes
        // "a\r\nb\r\n".
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        // Dot stuffing: a line that begins with '.' gets a second one, so ".x" goes out as "..x"
        // and cannot be read as the end of the data.
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    // A last line without a line end gets one, so the terminating dot stands on its own line;
    // empty content gives just ".\r\n".
    if (!lineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}

QString SmtpMail::defaultLocalName()
{
    // The name must start with an ASCII letter or digit, followed by up to 252 letters, digits,
    // dots or hyphens. An empty name or one containing an underscore falls back to "localhost".
    static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    const QString name = QSysInfo::machineHostName();
    return usable.match(name).hasMatch() ? name : QStringLiteral("localhost");
}

void SmtpMail::send(const SmtpServer &server, const SmtpEnvelope &mail)
{
    // The older mail's failure is queued before anything this send reports, and its connection is
    // dropped without QUIT.
    if (m_connection)
        finish(false, QStringLiteral("The mail was dropped for a newer one"), false);

    m_server = server;
    m_mail = mail;
    // Clears the capabilities, the encryption flag and any partly read reply left by an earlier
    // mail.
    m_reader.reset();
    m_offersStartTls = m_offersLogin = m_encrypted = false;
    if (m_localName.isEmpty())
        m_localName = defaultLocalName();

    QString refusal;
    if (!isSafeAddress(mail.from))
        refusal = QStringLiteral("The sender address \"%1\" cannot be used").arg(mail.from);
    else if (!isSafeAddress(mail.to))
        refusal = QStringLiteral("The recipient address \"%1\" cannot be used").arg(mail.to);
    else if (server.host.isEmpty() || server.port == 0)
        refusal = QStringLiteral("No mail server is set");
    // The factory is only asked for when nothing has been refused yet.
    NetFactory *net = refusal.isEmpty() ? NetModule::factory() : nullptr;
    if (refusal.isEmpty() && !net)
        refusal = QString::fromLatin1(NetModule::Missing);
    if (!refusal.isEmpty()) {
        // Reported from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(
            this,
            [this, refusal] {
                emit finished(false, refusal);
            },
            Qt::QueuedConnection);
        return;
    }

    NetConnection::Hooks hooks;
    hooks.connected = [this] {
        onConnected();
    };
    hooks.readyRead = [this] {
        onReadyRead();
    };
    hooks.encrypted = [this] {
        onEncrypted();
    };
    hooks.ended = [this](NetConnection::End how, const QString &text) {
        onEnded(how, text);
    };
    m_connection = net->createConnection(std::move(hooks), true, m_extraCa);

    m_step = Step::Connect;
    // m_timer covers only the Connect step, because expect() stops it at the first change of step;
    // after that only m_deadline bounds the exchange.
    m_timer.start(m_connectTimeoutMs);
    m_deadline.start(m_deadlineMs);
    m_connection->connectToHost(server.host, server.port);
}

void SmtpMail::onConnected()
{
    // With implicit TLS the handshake comes before any greeting, so no reply is expected until
    // onEncrypted.
    if (m_server.implicitTls()) {
        if (!NetModule::factory() || !NetModule::factory()->supportsTls())
            return finish(false, QStringLiteral("The mail server speaks TLS only, but TLS is not available here"),
                          false);
        m_timer.stop();
        m_step = Step::ImplicitTlsHandshake;
        m_connection->startClientEncryption(m_server.host);
        return;
    }
    expect(Step::Greeting);
}

void SmtpMail::onReadyRead()
{
    if (!m_connection)
        return;
    // During the switch to TLS the socket hands over decrypted data only; nothing is expected before EHLO.
    const QByteArray bytes = m_connection->readAll();
    // A reply the reader cannot accept ends the mail without QUIT.
    if (!m_reader.feed(bytes)) {
        finish(false, m_reader.error(), false);
        return;
    }
    // handleReply may call finish() and drop the connection, so the loop stops there and any
    // further replies are discarded.
    while (m_connection && m_reader.hasReply()) {
        const SmtpReplyReader::Reply reply = m_reader.takeReply();
        handleReply(reply);
    }
}

void SmtpMail::handleReply(const SmtpReplyReader::Reply &reply)
{
    const auto refused = [this, &reply] {
        finish(false, reply.summary(), true);
    };
    switch (m_step) {
    case Step::Greeting:
        if (reply.code != 220)
            return refused();
        command(Step::Ehlo, "EHLO " + m_localName.toLatin1());
        return;
    case Step::Ehlo:
        // If EHLO is refused, the mail falls back to HELO. No capabilities are read then, so the
        // flags stay false from send() and neither STARTTLS nor AUTH is tried.
        if (reply.code != 250) {
            command(Step::Helo, "HELO " + m_localName.toLatin1());
            return;
        }
        readCapabilities(reply);
        afterGreeting();
        return;
    case Step::Helo:
        if (reply.code != 250)
            return refused();
        afterGreeting();
        return;
    case Step::StartTls:
        if (reply.code != 220)
            return refused();
        // Anything the server sent after its go-ahead would be taken as if it came through TLS: refuse it.
        if (m_reader.hasReply() || m_reader.hasUnreadInput() || m_connection->bytesAvailable() > 0)
            return finish(false, QStringLiteral("The mail server sent data after agreeing to STARTTLS"), false);
        m_step = Step::TlsHandshake;
        m_connection->startClientEncryption(m_server.host);
        return;
    case Step::TlsHandshake:
    case Step::ImplicitTlsHandshake:
        // The reader is reset only once encryption completes, so any reply completed during the
        // handshake came in clear.
        return finish(false, QStringLiteral("The mail server sent data during the TLS handshake"), false);
    case Step::EhloAfterTls:
        if (reply.code != 250)
            return refused();
        readCapabilities(reply);
        // The capabilities from before TLS are replaced by those offered over TLS. afterGreeting()
        // is not called here, so STARTTLS is never sent twice.
        command(Step::Rset, "RSET");
        return;
    case Step::Rset:
        // The reply to RSET is not checked: it only clears what an earlier session may have left.
        startLogin();
        return;
    case Step::AuthLogin:
        if (reply.code != 334)
            return refused();
        // AUTH LOGIN sends the user and then the password, each base64-encoded and each answering
        // a 334 prompt; 235 ends the login.
        command(Step::AuthUser, m_server.user.toUtf8().toBase64());
        return;
    case Step::AuthUser:
        if (reply.code != 334)
            return refused();
        command(Step::AuthPassword, m_server.password.toUtf8().toBase64());
        return;
    case Step::AuthPassword:
        if (reply.code != 235)
            return refused();
        command(Step::MailFrom, "MAIL FROM:<" + m_mail.from.toUtf8() + '>');
        return;
    case Step::MailFrom:
        if (reply.code != 250)
            return refused();
        command(Step::RcptTo, "RCPT TO:<" + m_mail.to.toUtf8() + '>');
        return;
    case Step::RcptTo:
        // 251 is accepted as well as 250.
        if (reply.code != 250 && reply.code != 251)
            return refused();
        command(Step::Data, "DATA");
        return;
    case Step::Data:
        if (reply.code != 354)
            return refused();
        // The step is set before the payload is written, so the server's reply to the final dot is
        // read as DataEnd.
        m_step = Step::DataEnd;
        m_connection->write(dataPayload(m_mail.content));
        return;
    case Step::DataEnd:
        if (reply.code != 250)
            return refused();
        finish(true, QString(), true);
        return;
    case Step::Connect:
        // Bytes that arrive before onConnected has run find the state machine still in Connect.
        return finish(false, QStringLiteral("The mail server spoke before the connection was made"), false);
    }
}

void SmtpMail::readCapabilities(const SmtpReplyReader::Reply &reply)
{
    m_offersStartTls = false;
    m_offersLogin = false;
    // The first line is the server's name; the rest are its extensions.
    for (qsizetype i = 1; i < reply.lines.size(); ++i) {
        const QByteArray line = reply.lines.at(i).trimmed().toUpper();
        if (line == "STARTTLS")
            m_offersStartTls = true;
        if (announcesLogin(line))
            m_offersLogin = true;
    }
}

void SmtpMail::afterGreeting()
{
    // STARTTLS is used whenever it is offered and the connection is not yet encrypted. Without TLS
    // support the mail is refused and QUIT is still said, because the session in clear is open.
    if (m_offersStartTls && !m_encrypted) {
        if (!NetModule::factory() || !NetModule::factory()->supportsTls())
            return finish(false, QStringLiteral("The mail server offers TLS, but TLS is not available here"), true);
        command(Step::StartTls, "STARTTLS");
        return;
    }
    command(Step::Rset, "RSET");
}

void SmtpMail::startLogin()
{
    // Without a user, or without LOGIN on offer, the mail goes out unauthenticated, even when a
    // password is set.
    if (!m_server.user.isEmpty() && m_offersLogin) {
        // For example, a connection in clear with a user set and allowPlainLogin false ends here,
        // with QUIT, and no password is written.
        if (!m_encrypted && !m_server.allowPlainLogin)
            return finish(false,
                          QStringLiteral("The mail server %1 offers no TLS: the password is not sent in clear "
                                         "(SmtpAllowPlainLogin=1 allows it, SmtpTls=implicit speaks TLS from the "
                                         "start)")
                              .arg(m_server.host),
                          true);
        command(Step::AuthLogin, "AUTH LOGIN");
        return;
    }
    command(Step::MailFrom, "MAIL FROM:<" + m_mail.from.toUtf8() + '>');
}

void SmtpMail::onEncrypted()
{
    m_encrypted = true;
    // Bytes read in clear before the handshake must not combine with what arrives over TLS.
    m_reader.reset();
    // After implicit TLS the server's first greeting is still to come; after STARTTLS the session
    // starts over with EHLO.
    if (m_step == Step::ImplicitTlsHandshake) {
        expect(Step::Greeting);
        return;
    }
    command(Step::EhloAfterTls, "EHLO " + m_localName.toLatin1());
}

void SmtpMail::command(Step next, const QByteArray &line)
{
    m_connection->write(line + "\r\n");
    expect(next);
}

void SmtpMail::expect(Step next)
{
    m_timer.stop();
    m_step = next;
}

void SmtpMail::onEnded(NetConnection::End how, const QString &text)
{
    // finish() has already cleared m_connection, so a hook that fires after the outcome is
    // ignored.
    if (!m_connection)
        return;
    QString why = text;
    if (how == NetConnection::End::TlsRefused)
        why = QStringLiteral("TLS with the mail server failed: %1").arg(text);
    else if (text.isEmpty())
        why = QStringLiteral("The mail server closed the connection");
    finish(false, why, false);
}

void SmtpMail::onTimeout()
{
    // Only a connection still stuck in Connect times out here; every later step is covered by
    // onDeadline.
    if (!m_connection || m_step != Step::Connect)
        return;
    finish(false,
           QStringLiteral("No connection to the mail server %1:%2 within %3 s")
               .arg(m_server.host)
               .arg(m_server.port)
               .arg(m_connectTimeoutMs / 1000.0),
           false);
}

void SmtpMail::onDeadline()
{
    if (!m_connection)
        return;
    finish(false,
           QStringLiteral("The mail server did not answer within %1 s (the time the whole exchange may take)")
               .arg(m_deadlineMs / 1000.0),
           false);
}

void SmtpMail::finish(bool ok, const QString &error, bool sayQuit)
{
    m_timer.stop();
    m_deadline.stop();
    // m_connection is cleared before anything else, so hooks that run during the close find no
    // connection and return.
    std::unique_ptr<NetConnection> connection = std::move(m_connection);
    if (connection && sayQuit && connection->isConnected()) {
        // QUIT's reply is not awaited: the connection closes once the line is written, or is dropped.
        connection.release()->closeAfter("QUIT\r\n", 2000);
    }
    // Otherwise it is dropped here, quietly, also from inside its own hook.
    connection.reset();
    m_reader.reset();
    // Reported from the event loop, never from inside the socket's own signal: a receiver may hold a nested loop
    // (a message box) for as long as it likes, and the socket may be closed and deleted meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, ok, error] {
            // The call is bound to this object as its context, so if the object is destroyed
            // before the event loop runs it, finished() is not emitted.
            emit finished(ok, error);
        },
        Qt::QueuedConnection);
}
