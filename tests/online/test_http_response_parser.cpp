// The response reader: framings in any split, and the bounds a hostile server meets (header block, chunk sizes).
#include "LoopbackHttpServer.h"
#include "online/HttpExchange.h"
#include "online/HttpResponseParser.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Feeds bytes in pieces of step bytes (0: all at once), then the close when closeAfter.
HttpResponseParser parseIn(const QByteArray &bytes, int step, bool closeAfter)
{
    HttpResponseParser parser;
    if (step <= 0) {
        parser.feed(bytes);
    } else {
        // Feeding stops as soon as the parser is done or bad. The last piece from mid may be
        // shorter than step.
        for (qsizetype at = 0; at < bytes.size() && !parser.done() && !parser.bad(); at += step)
            parser.feed(bytes.mid(at, step));
    }
    // The close is reported only to a parser that is still waiting. It ends an until-close body or
    // shows the response was cut short.
    if (closeAfter && !parser.done() && !parser.bad())
        parser.closed();
    return parser;
}

// Each line is "X-Filler-N: ", then 100 bytes, then CRLF, and lines are added until the block
// reaches at least the given size. It can overshoot by part of one line.
QByteArray headerLines(qsizetype bytes)
{
    QByteArray block;
    for (int i = 0; block.size() < bytes; ++i)
        block += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(100, 'a') + "\r\n";
    return block;
}

} // namespace

class TestHttpResponseParser : public QObject
{
    Q_OBJECT

private slots:
    void responses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false << QString()
                                << QByteArray("hello");
        // The chunk extension ";x=y" is ignored, and the trailer "T: 1" after the zero chunk adds
        // nothing to the body.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "3\r\nhel\r\n2;x=y\r\nlo\r\n0\r\nT: 1\r\n\r\n")
                                 << false << QString() << QByteArray("hello");
        // HTTP/1.0 with no length: the body runs until the close.
        QTest::newRow("until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true << QString()
                                     << QByteArray("hello");
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false
            << QString() << QByteArray("ok");
        // Together with the next row, this puts the header bound somewhere between 60 KiB and 70
        // KiB of header lines.
        QTest::newRow("headers just under the bound")
            << QByteArray("HTTP/1.1 200 OK\r\n" + headerLines(60 * 1024) + "Content-Length: 2\r\n\r\nok") << false
            << QString() << QByteArray("ok");
        QTest::newRow("headers past the bound")
            << QByteArray("HTTP/1.1 200 OK\r\n" + headerLines(70 * 1024) + "Content-Length: 2\r\n\r\nok") << false
            << QStringLiteral("Response headers too large.") << QByteArray();
        // A single line with no CRLF is refused once it passes the bound. The parser does not wait
        // for its end.
        QTest::newRow("one endless header line")
            << QByteArray("HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'a')) << false
            << QStringLiteral("Response headers too large.") << QByteArray();
        // Each interim answer is 25 bytes, so 5000 of them make 125000 bytes. They count toward
        // the same bound as one header block.
        QTest::newRow("interim answers without end")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(5000) << false
            << QStringLiteral("Response headers too large.") << QByteArray();
        // Trailer lines after the last chunk fall under the header bound too.
        QTest::newRow("trailer without end")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" + headerLines(70 * 1024))
            << false << QStringLiteral("Response headers too large.") << QByteArray();
        // 7fffffffffffffff is the largest signed 64-bit value. It must be refused with the 64 MiB
        // (67108864-byte) body limit and must not overflow the running size.
        QTest::newRow("chunk size at the top of the range")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n7fffffffffffffff\r\n")
            << false << QStringLiteral("The response body is larger than 67108864 bytes.") << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << QStringLiteral("Invalid Content-Length: -1") << QByteArray();
        QTest::newRow("closed inside the headers")
            << QByteArray("HTTP/1.1 200 OK\r\nA: b\r\n") << true
            << QStringLiteral("The server closed the connection before the response was complete.") << QByteArray();
        // A close with no bytes at all gets its own message, unlike a close partway through a
        // response.
        QTest::newRow("closed without a word")
            << QByteArray() << true << QStringLiteral("The server closed the connection without answering.")
            << QByteArray();
        QTest::newRow("closed inside the body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc") << true
            << QStringLiteral("The server closed the connection before the response was complete.") << QByteArray();
        // Known from the first bytes, without waiting for a line end that never comes.
        QTest::newRow("TLS alert on a plain port")
            << QByteArray("\x15\x03\x01\x00\x02\x02\x46", 7) << false
            << QStringLiteral("The server answered in TLS: its address should begin with https.") << QByteArray();
        // Both TLS rows start with a record type (0x15 alert, 0x16 handshake) followed by 0x03,
        // which is enough to tell TLS apart.
        QTest::newRow("TLS handshake on a plain port")
            << QByteArray("\x16\x03\x03\x00\x7a\x02\x00\x00\x76\x03\x03", 11) << false
            << QStringLiteral("The server answered in TLS: its address should begin with https.") << QByteArray();
        // The first five bytes are quoted, and the three control bytes show as U+FFFD.
        QTest::newRow("no line end, not http")
            << QByteArray("\x00\x01\x02garbage", 10) << false
            << QString::fromUtf8("Not an HTTP response: it begins with \"\uFFFD\uFFFD\uFFFDga\".") << QByteArray();
        QTest::newRow("not http") << QByteArray("SSH-2.0-x\r\n") << false
                                  << QStringLiteral("Not an HTTP response: it begins with \"SSH-2\".") << QByteArray();
        // Input shorter than five bytes is quoted whole, without its CRLF.
        QTest::newRow("short line, not http")
            << QByteArray("OK\r\n") << false << QStringLiteral("Not an HTTP response: it begins with \"OK\".")
            << QByteArray();
        // The line begins like HTTP, so the message quotes the whole line and not five bytes.
        QTest::newRow("http, but no status")
            << QByteArray("HTTP/1.1 abc\r\n") << false << QStringLiteral("Invalid HTTP response line: HTTP/1.1 abc")
            << QByteArray();
    }

    void responses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closeAfter);
        QFETCH(QString, error);
        QFETCH(QByteArray, body);
        // The same outcome whether the bytes come at once, one by one or in odd pieces.
        for (const int step : {0, 1, 7, 4096}) {
            HttpResponseParser parser = parseIn(bytes, step, closeAfter);
            // Every input has to end either done or bad. A parser still waiting counts as a
            // failure, and the step is shown.
            QVERIFY2(parser.done() || parser.bad(), qPrintable(QString::number(step)));
            QCOMPARE(parser.error(), error);
            if (error.isEmpty())
                QCOMPARE(parser.take().body, body);
        }
    }

    void serverSendingEndlessHeadersIsCutOffBeforeTheTimeOut()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            // 1 MiB of header lines with the connection kept open, so the server never finishes
            // and never closes.
            reply.raw = "HTTP/1.1 200 OK\r\n" + headerLines(1024 * 1024);
            reply.keepOpen = true;
            return reply;
        });
        HttpExchange exchange(QStringLiteral("127.0.0.1"), server.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
                              {5000, 20000});
        QSignalSpy finished(&exchange, &HttpExchange::finished);
        exchange.start();
        // The time-out (20 s) would say "Read timed out.": the bound ends it first.
        QVERIFY(finished.wait(15000));
        QCOMPARE(exchange.failure(), QStringLiteral("Response headers too large."));
    }
};

QTEST_GUILESS_MAIN(TestHttpResponseParser)
#include "test_http_response_parser.moc"
