// The mail client against a real SMTP server on loopback (tools/smtp_server.py), plus its reply reader and the
// DATA encoding on their own.
#include "LoopbackSmtpServer.h"
#include "online/SmtpMail.h"
#include "online/SmtpReplyReader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The headers end in CRLF but the body lines in bare LF; the body the server records in the tests
// below comes back with CRLF everywhere and a single dot, which shows both conversions happened.
SmtpEnvelope sampleMail()
{
    SmtpEnvelope mail;
    mail.from = QStringLiteral("feedback@example.test");
    mail.to = QStringLiteral("author@example.test");
    // A line that begins with a dot checks that it is doubled on the way and undoubled by the server.
    mail.content = "From: feedback@example.test\r\n"
                   "To: author@example.test\r\n"
                   "Subject: Veltrane. ID:00-1A-2B-3C-4D-5E\r\n"
                   "X-Mailer: Veltrane test\r\n"
                   "MIME-Version: 1.0\r\n"
                   "Content-Type: text/plain; charset=us-ascii\r\n"
                   "\r\n"
                   "First line\n"
                   ".hidden dot line\n"
                   "\n"
                   "user@example.test\n";
    return mail;
}

// ok false, an empty error and ms 0 stay as they are when no finished signal came within the wait.
struct Outcome
{
    bool ok = false;
    QString error;
    qint64 ms = 0;
};

// finished carries the success flag first and the error text second; ms is the time from send() to
// the first report.
Outcome sendAndWait(SmtpMail &client, const SmtpServer &server, const SmtpEnvelope &mail, int waitMs = 20000)
{
    QSignalSpy finished(&client, &SmtpMail::finished);
    QElapsedTimer clock;
    clock.start();
    client.send(server, mail);
    Outcome outcome;
    if (!finished.wait(waitMs))
        return outcome;
    outcome.ms = clock.elapsed();
    outcome.ok = finished.first().at(0).toBool();
    outcome.error = finished.first().at(1).toString();
    // Exactly one report per mail.
    QTest::qWait(100);
    if (finished.size() != 1)
        outcome.error += QStringLiteral(" (reported %1 times)").arg(finished.size());
    return outcome;
}

// By default no account is set, TLS follows the port, and a login in clear is not allowed.
SmtpServer loopback(quint16 port, const QString &user = {}, const QString &password = {},
                    SmtpServer::Tls tls = SmtpServer::Tls::ByPort, bool allowPlainLogin = false)
{
    return SmtpServer{QStringLiteral("127.0.0.1"), port, user, password, tls, allowPlainLogin};
}

// A peer that answers from a script, for the conversations a real server will not hold: an EHLO refused, data
// pushed after the STARTTLS go-ahead, a refused recipient. Records every line the client sends.
class ScriptedPeer : public QObject
{
public:
    /// Replies by command word ("EHLO", "STARTTLS", "RCPT", ...), "greeting" and "end" (after the mail's dot);
    /// anything not named gets a plain success.
    /// dripMs: every reply goes out one byte at a time, this many milliseconds apart.
    explicit ScriptedPeer(const QHash<QByteArray, QByteArray> &script, int dripMs = 0)
        : m_script(script), m_dripMs(dripMs)
    {
        // Only used when dripMs is positive; see send().
        m_drip.setInterval(dripMs);
        // Writes one queued byte per tick and stops once the queue is empty or no client is
        // connected yet.
        connect(&m_drip, &QTimer::timeout, this, [this] {
            if (m_outgoing.isEmpty() || !m_socket)
                return m_drip.stop();
            m_socket->write(m_outgoing.left(1));
            m_outgoing.remove(0, 1);
        });
        m_server.listen(QHostAddress::LocalHost);
        // The greeting goes out first, either the scripted "greeting" or 220, and only then are
        // the client's lines read; a later connection would replace m_socket.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            send(reply("greeting", "220 peer ready\r\n"));
            connect(m_socket, &QTcpSocket::readyRead, this, &ScriptedPeer::onReadyRead);
        });
    }

    // The port picked by listen on LocalHost, which the test hands to the client.
    quint16 port() const { return m_server.serverPort(); }
    // Each command line the client sent, without its CRLF, in order; the two AUTH lines that
    // follow the command are kept too, but the mail's content after DATA is not.
    QList<QByteArray> lines;

private:
    // With no drip the bytes are written at once; otherwise they are queued and the timer, started
    // only if idle, sends them one by one.
    void send(const QByteArray &bytes)
    {
        if (m_dripMs <= 0) {
            m_socket->write(bytes);
            return;
        }
        m_outgoing += bytes;
        if (!m_drip.isActive())
            m_drip.start();
    }

    // The scripted reply for key, or otherwise when the script has none.
    QByteArray reply(const QByteArray &key, const QByteArray &otherwise) const
    {
        return m_script.value(key, otherwise);
    }

    void onReadyRead()
    {
        while (m_socket->canReadLine()) {
            // chopped(2) removes the CRLF, which assumes the client ends every line with CR and
            // LF.
            const QByteArray line = m_socket->readLine().chopped(2);
            // Inside the mail's content nothing is recorded or answered until the lone dot, which
            // gets the "end" reply.
            if (m_inData) {
                if (line == ".") {
                    m_inData = false;
                    send(reply("end", "250 taken\r\n"));
                }
                continue;
            }
            lines << line;
            // After AUTH the next two lines are the encoded name and password: the first (step 1)
            // gets the second 334 prompt and moves to step 2, the second gets 235 and, with step
            // now 3, resets to 0.
            if (m_authStep > 0) {
                send(m_authStep++ == 1 ? "334 UGFzc3dvcmQ6\r\n" : "235 welcome\r\n");
                if (m_authStep > 2)
                    m_authStep = 0;
                continue;
            }
            // The first word, cut again at ':' and upper-cased, so "MAIL FROM:<a@b>" gives "MAIL"
            // and "RCPT TO:<c@d>" gives "RCPT".
            const QByteArray word = line.split(' ').first().split(':').first().toUpper();
            if (word == "AUTH")
                m_authStep = 1;
            // A scripted DATA reply keeps the peer in command mode, so any following lines are
            // read as commands.
            if (word == "DATA")
                m_inData = !m_script.contains("DATA");
            // Default replies for the commands named here; any other word gets 250 OK unless the
            // script says otherwise.
            static const QHash<QByteArray, QByteArray> plain{{"EHLO", "250-peer\r\n250 HELP\r\n"},
                                                             {"AUTH", "334 VXNlcm5hbWU6\r\n"},
                                                             {"DATA", "354 go ahead\r\n"},
                                                             {"QUIT", "221 bye\r\n"}};
            send(reply(word, plain.value(word, "250 OK\r\n")));
        }
    }

    QHash<QByteArray, QByteArray> m_script;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    // True from an unscripted DATA until the client's lone dot.
    bool m_inData = false;
    int m_dripMs = 0;
    QTimer m_drip;
    QByteArray m_outgoing;
    // 0 outside a login, 1 while the name is awaited, 2 while the password is awaited.
    int m_authStep = 0;
};

} // namespace

// Runs the client against the Python loopback server or a ScriptedPeer; each test reads the
// server's JSON records or the peer's lines to see what arrived.
class TestSmtpMail : public QObject
{
    Q_OBJECT

private:
    // Holds the certificate and key for the whole run; both are removed with the directory when
    // the test object goes.
    QTemporaryDir m_dir;
    QString m_cert;
    QString m_key;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(LoopbackSmtpServer::available(), "/usr/bin/python3 with python3-aiosmtpd is needed");
        // A throw-away certificate for 127.0.0.1, trusted only by the clients that are told to.
        m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
        m_key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       m_key, "-out", m_cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        QVERIFY2(openssl.waitForFinished(20000), "openssl did not finish");
        QVERIFY2(openssl.exitCode() == 0, openssl.readAllStandardError().constData());
    }

    // Each row feeds chunks in order and expects the code and line count of every complete reply,
    // and whether the reader ends in failure.
    void replyReader_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("lineCounts");
        QTest::addColumn<bool>("fails");

        using Chunks = QList<QByteArray>;
        using Ints = QList<int>;
        QTest::newRow("one line") << Chunks{"220 mail.test ready\r\n"} << Ints{220} << Ints{1} << false;
        QTest::newRow("multi-line in one packet")
            << Chunks{"250-mail.test\r\n250-STARTTLS\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n"} << Ints{250} << Ints{4}
            << false;
        // The chunks join into "250-mail.test", "250-AUTH LOGIN" and "250 HELP": one 250 reply of
        // three lines, though the code and a CRLF were split across chunks.
        QTest::newRow("multi-line cut inside the code and between CR and LF")
            << Chunks{"25", "0-mail.test\r", "\n250-AUTH LOG", "IN\r\n2", "50 HELP\r", "\n"} << Ints{250} << Ints{3}
            << false;
        QTest::newRow("two replies in one packet")
            << Chunks{"250 OK\r\n354 go ahead\r\n"} << Ints{250, 354} << Ints{1, 1} << false;
        // The 250 is complete after the first chunk; the 334 becomes complete only when the second
        // chunk brings its line end.
        QTest::newRow("a reply and the start of the next")
            << Chunks{"250 OK\r\n334 VXNl", "cm5hbWU6\r\n"} << Ints{250, 334} << Ints{1, 1} << false;
        // A bare LF ends a line, and "250" with no text still ends the reply, giving one reply of
        // two lines.
        QTest::newRow("bare LF line ends and a bare code") << Chunks{"250-a\n250\n"} << Ints{250} << Ints{2} << false;
        QTest::newRow("incomplete line waits") << Chunks{"250 O"} << Ints{} << Ints{} << false;
        QTest::newRow("not a reply") << Chunks{"hello\r\n"} << Ints{} << Ints{} << true;
        // Known at once: a line end that never comes is not waited for.
        QTest::newRow("not a reply, no line end") << Chunks{"hel"} << Ints{} << Ints{} << true;
        QTest::newRow("TLS on a plain connection")
            << Chunks{QByteArray("\x15\x03\x01\x00\x02\x02\x46", 7)} << Ints{} << Ints{} << true;
        // The continuation line is 250 but the last is 251, so the lines are not one reply.
        QTest::newRow("code changes inside a reply") << Chunks{"250-a\r\n251 b\r\n"} << Ints{} << Ints{} << true;
        QTest::newRow("endless line") << Chunks{QByteArray("250 ") + QByteArray(5000, 'x')} << Ints{} << Ints{} << true;
        // Exactly MaxLineLength bytes before the CR ("250 " plus MaxLineLength - 4 x's), which
        // must be accepted even though the LF comes in the next chunk; the 5004-byte line above,
        // with no end, must not.
        const QByteArray longest = "250 " + QByteArray(SmtpReplyReader::MaxLineLength - 4, 'x');
        QTest::newRow("longest line, its LF in the next packet")
            << Chunks{longest + "\r", "\n"} << Ints{250} << Ints{1} << false;
        // 200 continuation lines and a last one: too many lines for one reply, so the reader
        // fails.
        QTest::newRow("endless reply") << Chunks{QByteArray("250-x\r\n").repeated(200) + "250 end\r\n"} << Ints{}
                                       << Ints{} << true;
    }

    void replyReader()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, lineCounts);
        QFETCH(bool, fails);

        SmtpReplyReader reader;
        bool ok = true;
        // feed comes first in the && so every chunk is fed even after an earlier one failed; ok
        // ends false if any feed failed.
        for (const QByteArray &chunk : chunks)
            ok = reader.feed(chunk) && ok;
        QCOMPARE(!ok, fails);
        // failed() must agree with what feed returned.
        QCOMPARE(reader.failed(), fails);
        QList<int> gotCodes, gotCounts;
        while (reader.hasReply()) {
            const SmtpReplyReader::Reply reply = reader.takeReply();
            gotCodes << reply.code;
            gotCounts << int(reply.lines.size());
        }
        QCOMPARE(gotCodes, codes);
        QCOMPARE(gotCounts, lineCounts);
    }

    // Every bare LF or CR becomes CRLF, a missing last line end is added, a line starting with a
    // dot gets one more, and ".\r\n" closes the mail: "a\nb\rc\n" gives "a\r\nb\r\nc\r\n.\r\n",
    // and empty content gives only ".\r\n".
    void dataPayload_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("CRLF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n.\r\n");
        QTest::newRow("LF and CR become CRLF") << QByteArray("a\nb\rc\n") << QByteArray("a\r\nb\r\nc\r\n.\r\n");
        QTest::newRow("last line without an end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n.\r\n");
        QTest::newRow("leading dots doubled")
            << QByteArray(".\n..x\ny.z\n") << QByteArray("..\r\n...x\r\ny.z\r\n.\r\n");
        QTest::newRow("a lone dot line cannot end the mail early")
            << QByteArray("a\r\n.\r\nb\r\n") << QByteArray("a\r\n..\r\nb\r\n.\r\n");
        QTest::newRow("empty") << QByteArray() << QByteArray(".\r\n");
    }

    void dataPayload()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, payload);
        QCOMPARE(SmtpMail::dataPayload(content), payload);
    }

    // This server has an account but no certificate; the record shows the EHLO name, no TLS, the
    // login, the envelope and the body with its dot undoubled and CRLF line ends.
    void deliversWithLogin()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start({"--user", "feedback@example.test", "--password", "s3cr:t"}));
        SmtpMail client;
        client.setLocalName(QStringLiteral("desk.test"));
        // This server offers no TLS: the login in clear is what the user allowed (SmtpAllowPlainLogin=1).
        const Outcome out = sendAndWait(
            client, loopback(server.port(), "feedback@example.test", "s3cr:t", SmtpServer::Tls::ByPort, true),
            sampleMail());
        QVERIFY2(out.ok, qPrintable(out.error));

        const QJsonObject got = server.nextRecord();
        QCOMPARE(got.value("event").toString(), QStringLiteral("mail"));
        QCOMPARE(got.value("helo").toString(), QStringLiteral("desk.test"));
        QCOMPARE(got.value("tls").toBool(), false);
        QCOMPARE(got.value("login").toObject().value("user").toString(), QStringLiteral("feedback@example.test"));
        QCOMPARE(got.value("login").toObject().value("password").toString(), QStringLiteral("s3cr:t"));
        QCOMPARE(got.value("mail_from").toString(), QStringLiteral("feedback@example.test"));
        QCOMPARE(got.value("rcpt_tos").toVariant().toStringList(), QStringList{"author@example.test"});
        QCOMPARE(got.value("subject").toString(), QStringLiteral("Veltrane. ID:00-1A-2B-3C-4D-5E"));
        QCOMPARE(got.value("body").toString(),
                 QStringLiteral("First line\r\n.hidden dot line\r\n\r\nuser@example.test\r\n"));
    }

    // In the first row the server has no account; in the second it has one but the client has no
    // user: both must deliver without any login record.
    void noLoginWithoutAnAccountOrWithoutLoginOnOffer_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("user");
        // The server without an account announces AUTH PLAIN only, and refuses every login.
        QTest::newRow("server does not announce LOGIN") << QStringList{} << QStringLiteral("feedback@example.test");
        QTest::newRow("no account set") << QStringList{"--user", "x", "--password", "y"} << QString();
    }

    void noLoginWithoutAnAccountOrWithoutLoginOnOffer()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, user);
        LoopbackSmtpServer server;
        QVERIFY(server.start(serverOptions));
        SmtpMail client;
        // Plain login is not allowed here, and both rows must still succeed.
        const Outcome out = sendAndWait(client, loopback(server.port(), user, "pw"), sampleMail());
        QVERIFY2(out.ok, qPrintable(out.error));
        const QJsonObject got = server.nextRecord();
        QCOMPARE(got.value("event").toString(), QStringLiteral("mail"));
        QVERIFY(got.value("login").isNull());
        QCOMPARE(got.value("subject").toString(), QStringLiteral("Veltrane. ID:00-1A-2B-3C-4D-5E"));
    }

    // Plain login is allowed but the password is wrong; the error starts with the server's 535,
    // the server logs the refusal, and no mail record follows within 500 ms.
    void refusedLoginEndsWithTheServersReply()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start({"--user", "feedback@example.test", "--password", "right"}));
        SmtpMail client;
        const Outcome out = sendAndWait(
            client, loopback(server.port(), "feedback@example.test", "wrong", SmtpServer::Tls::ByPort, true),
            sampleMail());
        QVERIFY(!out.ok);
        QVERIFY2(out.error.startsWith(QStringLiteral("535")), qPrintable(out.error));
        QCOMPARE(server.nextRecord().value("event").toString(), QStringLiteral("login refused"));
        QVERIFY(server.nextRecord(500).isEmpty()); // no mail
    }

    void switchesToTlsBeforeTheLogin()
    {
        LoopbackSmtpServer server;
        // The server announces AUTH only after STARTTLS: a login is possible only over TLS.
        QVERIFY(server.start(
            {"--cert", m_cert, "--key", m_key, "--user", "feedback@example.test", "--password", "s3cret"}));
        SmtpMail client;
        QFile certificate(m_cert);
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        // The PEM bytes of the test certificate make it trusted by this client alone.
        client.setExtraCaCertificates(certificate.readAll());
        const Outcome out
            = sendAndWait(client, loopback(server.port(), "feedback@example.test", "s3cret"), sampleMail());
        QVERIFY2(out.ok, qPrintable(out.error));
        const QJsonObject got = server.nextRecord();
        QCOMPARE(got.value("tls").toBool(), true);
        QCOMPARE(got.value("login").toObject().value("password").toString(), QStringLiteral("s3cret"));
        QCOMPARE(got.value("body").toString(),
                 QStringLiteral("First line\r\n.hidden dot line\r\n\r\nuser@example.test\r\n"));
    }

    // The server speaks TLS from its first byte, and the client is told Tls::Implicit.
    void implicitTlsFromTheFirstByte()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start({"--cert", m_cert, "--key", m_key, "--implicit-tls", "--user", "feedback@example.test",
                              "--password", "s3cret"}));
        QFile certificate(m_cert);
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        const QByteArray pem = certificate.readAll();
        SmtpMail client;
        client.setExtraCaCertificates(pem);
        const Outcome out
            = sendAndWait(client, loopback(server.port(), "feedback@example.test", "s3cret", SmtpServer::Tls::Implicit),
                          sampleMail());
        QVERIFY2(out.ok, qPrintable(out.error));
        const QJsonObject got = server.nextRecord();
        QCOMPARE(got.value("tls").toBool(), true);
        QCOMPARE(got.value("login").toObject().value("password").toString(), QStringLiteral("s3cret"));
        QCOMPARE(got.value("body").toString(),
                 QStringLiteral("First line\r\n.hidden dot line\r\n\r\nuser@example.test\r\n"));
        // ByPort means implicit TLS on port 465, while StartTls keeps port 465 on STARTTLS.
        QVERIFY((SmtpServer{QStringLiteral("h"), 465, {}, {}, SmtpServer::Tls::ByPort, false}.implicitTls()));
        QVERIFY((!SmtpServer{QStringLiteral("h"), 465, {}, {}, SmtpServer::Tls::StartTls, false}.implicitTls()));

        // The same server with an untrusted certificate: neither a mail nor a login.
        SmtpMail stranger;
        // A client without the extra certificate fails with TLS in the error, and the server
        // records nothing.
        const Outcome refused = sendAndWait(
            stranger, loopback(server.port(), "feedback@example.test", "s3cret", SmtpServer::Tls::Implicit),
            sampleMail());
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QStringLiteral("TLS")), qPrintable(refused.error));
        QVERIFY(server.nextRecord(500).isEmpty());
    }

    void untrustedCertificateStopsTheMailAndThePassword()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start(
            {"--cert", m_cert, "--key", m_key, "--user", "feedback@example.test", "--password", "s3cret"}));
        // The server offers STARTTLS with a certificate this client does not trust, so it must
        // stop before AUTH.
        SmtpMail client; // trusts the system's certificates only
        const Outcome out
            = sendAndWait(client, loopback(server.port(), "feedback@example.test", "s3cret"), sampleMail());
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("TLS")), qPrintable(out.error));
        QVERIFY(server.nextRecord(500).isEmpty()); // neither a mail nor a login attempt
    }

    void repliesInPiecesAreReadWhole()
    {
        LoopbackSmtpServer server;
        // --split has the server send its replies in pieces, so the client's reader must assemble
        // them.
        QVERIFY(server.start({"--split", "--user", "feedback@example.test", "--password", "pw"}));
        SmtpMail client;
        const Outcome out
            = sendAndWait(client, loopback(server.port(), "feedback@example.test", "pw", SmtpServer::Tls::ByPort, true),
                          sampleMail());
        QVERIFY2(out.ok, qPrintable(out.error));
        const QJsonObject got = server.nextRecord();
        QCOMPARE(got.value("login").toObject().value("user").toString(), QStringLiteral("feedback@example.test"));
        QCOMPARE(got.value("rcpt_tos").toVariant().toStringList(), QStringList{"author@example.test"});
    }

    // Where the peer falls silent: before any greeting, after MAIL FROM, or after the mail's
    // closing dot.
    void silentServerEndsWithinTheReplyTimeout_data()
    {
        QTest::addColumn<QString>("stallAt");
        QTest::newRow("no greeting") << QString();
        QTest::newRow("after MAIL FROM") << QStringLiteral("MAIL");
        QTest::newRow("after the mail's end") << QStringLiteral("DATA");
    }

    void silentServerEndsWithinTheReplyTimeout()
    {
        QFETCH(QString, stallAt);
        LoopbackSmtpServer server;
        QTcpServer mute; // accepts and never says a word
        quint16 port = 0;
        // The no-greeting row uses a bare QTcpServer that accepts but never writes; the other rows
        // have the Python server stall after the named command.
        if (stallAt.isEmpty()) {
            QVERIFY(mute.listen(QHostAddress::LocalHost));
            port = mute.serverPort();
        } else {
            QVERIFY(server.start({"--stall", stallAt}));
            port = server.port();
        }
        SmtpMail client;
        // 800 ms against a 10 s test wait, so it is the client's own deadline that ends the send,
        // with "did not answer" in the error.
        client.setDeadlineMs(800);
        const Outcome out = sendAndWait(client, loopback(port), sampleMail(), 10000);
        QVERIFY2(!out.ok && !out.error.isEmpty(), "no failure reported");
        QVERIFY2(out.error.contains(QStringLiteral("did not answer")), qPrintable(out.error));
    }

    void slowDripEndsAtTheWholeExchangesDeadline()
    {
        // Every reply comes whole well within the deadline, one byte per 40 ms; together they take far longer.
        ScriptedPeer peer({}, 40);
        SmtpMail client;
        client.setLocalName(QStringLiteral("desk.test"));
        client.setDeadlineMs(1500);
        const Outcome out = sendAndWait(client, loopback(peer.port()), sampleMail(), 20000);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("did not answer within 1.5 s")), qPrintable(out.error));
        QVERIFY2(out.ms < 6000, qPrintable(QString::number(out.ms)));
        QVERIFY(!peer.lines.contains("DATA"));
    }

    // The port is taken and then freed, so the connection is refused; only a non-empty reason is
    // required.
    void unreachableServerFails()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        SmtpMail client;
        const Outcome out = sendAndWait(client, loopback(port), sampleMail(), 10000);
        QVERIFY(!out.ok);
        QVERIFY2(!out.error.isEmpty(), "no reason given");
    }

    // Each row scripts the peer's replies and gives the account, whether plain login is allowed,
    // the expected error (empty for success) and the exact lines the peer must receive.
    void scriptedConversations_data()
    {
        using Script = QHash<QByteArray, QByteArray>;
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowPlainLogin");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<QByteArray>>("lines");

        const QByteArray from = "MAIL FROM:<feedback@example.test>", to = "RCPT TO:<author@example.test>";
        // After EHLO is refused the client falls back to HELO and, with no extensions, sends no
        // AUTH though a user is set.
        QTest::newRow("EHLO refused: HELO, no extensions")
            << Script{{"EHLO", "502 not here\r\n"}} << QStringLiteral("u") << false << QString()
            << QList<QByteArray>{"EHLO desk.test", "HELO desk.test", "RSET", from, to, "DATA", "QUIT"};
        // With plain login allowed, "AUTH=LOGIN" is taken as an offer of LOGIN, followed by the
        // encoded name and password.
        QTest::newRow("LOGIN announced in the AUTH= form")
            << Script{{"EHLO", "250-peer\r\n250 AUTH=LOGIN\r\n"}} << QStringLiteral("u") << true << QString()
            << QList<QByteArray>{"EHLO desk.test", "RSET", "AUTH LOGIN", "dQ==", "cHc=", from, to, "DATA", "QUIT"};
        QTest::newRow("recipient forwarded (251)")
            << Script{{"RCPT", "251 forwarded\r\n"}} << QString() << false << QString()
            << QList<QByteArray>{"EHLO desk.test", "RSET", from, to, "DATA", "QUIT"};
        // The error is the reply without its CRLF, and QUIT follows without DATA.
        QTest::newRow("recipient refused") << Script{{"RCPT", "550 5.1.1 no such user\r\n"}} << QString() << false
                                           << QStringLiteral("550 5.1.1 no such user")
                                           << QList<QByteArray>{"EHLO desk.test", "RSET", from, to, "QUIT"};
        // After a refused greeting only QUIT is sent.
        QTest::newRow("greeting refused") << Script{{"greeting", "554 go away\r\n"}} << QString() << false
                                          << QStringLiteral("554 go away") << QList<QByteArray>{"QUIT"};
        QTest::newRow("mail refused at its end")
            << Script{{"end", "552 too big\r\n"}} << QString() << false << QStringLiteral("552 too big")
            << QList<QByteArray>{"EHLO desk.test", "RSET", from, to, "DATA", "QUIT"};
        // Whatever comes after the go-ahead would be read as if it had come through TLS.
        QTest::newRow("data pushed after the STARTTLS go-ahead")
            << Script{{"EHLO", "250-peer\r\n250 STARTTLS\r\n"}, {"STARTTLS", "220 go\r\n250 AUTH=LOGIN\r\n"}}
            << QStringLiteral("u") << false << QStringLiteral("The mail server sent data after agreeing to STARTTLS")
            << QList<QByteArray>{"EHLO desk.test", "STARTTLS"};
        // A man in the middle who removed STARTTLS gets neither the account's name nor its password.
        QTest::newRow("LOGIN offered without TLS")
            << Script{{"EHLO", "250-peer\r\n250 AUTH LOGIN PLAIN\r\n"}} << QStringLiteral("u") << false
            << QStringLiteral("The mail server 127.0.0.1 offers no TLS: the password is not sent in clear "
                              "(SmtpAllowPlainLogin=1 allows it, SmtpTls=implicit speaks TLS from the start)")
            << QList<QByteArray>{"EHLO desk.test", "RSET", "QUIT"};
    }

    // The client is set to StartTls here, and the lines are compared with a retry because the peer
    // may still be reading the last ones after finished is reported.
    void scriptedConversations()
    {
        using Script = QHash<QByteArray, QByteArray>;
        QFETCH(Script, script);
        QFETCH(QString, user);
        QFETCH(bool, allowPlainLogin);
        QFETCH(QString, error);
        QFETCH(QList<QByteArray>, lines);
        ScriptedPeer peer(script);
        SmtpMail client;
        client.setLocalName(QStringLiteral("desk.test"));
        const Outcome out = sendAndWait(
            client, loopback(peer.port(), user, "pw", SmtpServer::Tls::StartTls, allowPlainLogin), sampleMail(), 10000);
        QCOMPARE(out.ok, error.isEmpty());
        QCOMPARE(out.error, error);
        QTRY_COMPARE_WITH_TIMEOUT(peer.lines, lines, 2000);
    }

    void aReceiverMayWaitInANestedLoop()
    {
        // What the window does with the outcome: a message box, whose event loop runs for as long as the user
        // leaves it up. The connection being closed meanwhile must not pull anything from under the client.
        LoopbackSmtpServer server;
        QVERIFY(server.start());
        SmtpMail client;
        int outcomes = 0;
        // The slot blocks for 2.5 s in its own event loop, as a message box would, before
        // returning to the client.
        connect(&client, &SmtpMail::finished, this, [&outcomes] {
            ++outcomes;
            QEventLoop box;
            QTimer::singleShot(2500, &box, &QEventLoop::quit);
            box.exec();
        });
        client.send(loopback(server.port()), sampleMail());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, 1, 15000);
        QCOMPARE(server.nextRecord().value("event").toString(), QStringLiteral("mail"));
        // The same client must then deliver a second mail.
        const Outcome again = sendAndWait(client, loopback(server.port()), sampleMail());
        QVERIFY2(again.ok, qPrintable(again.error));
    }

    // A CRLF in the recipient would add a command of its own; an empty sender and a sender with a
    // space are refused as well.
    void unsafeAddressesAreRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("line break in the recipient")
            << QStringLiteral("a@b.test") << QStringLiteral("x@y.test>\r\nRCPT TO:<z@w.test");
        QTest::newRow("empty sender") << QString() << QStringLiteral("x@y.test");
        QTest::newRow("space in the sender") << QStringLiteral("a b@c.test") << QStringLiteral("x@y.test");
    }

    void unsafeAddressesAreRefusedBeforeConnecting()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        SmtpMail client;
        SmtpEnvelope mail = sampleMail();
        mail.from = from;
        mail.to = to;
        const Outcome out = sendAndWait(client, loopback(listener.serverPort()), mail, 5000);
        QVERIFY(!out.ok);
        QVERIFY(out.error.contains(QStringLiteral("cannot be used")));
        // The refusal happens before any connection, so the listener never has one pending.
        QVERIFY(!listener.hasPendingConnections());
    }
};

QTEST_GUILESS_MAIN(TestSmtpMail)
#include "test_smtp_mail.moc"
