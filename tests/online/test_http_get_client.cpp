// The voice's GET client: its request, response framings, errors raised, redirects and cookies kept.
#include "LoopbackHttpServer.h"
#include "online/HttpGetClient.h"
#include "platform/Failure.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using Server = LoopbackHttpServer;

class TestHttpGetClient : public QObject
{
    Q_OBJECT

private slots:
    void requestOnTheWireIsExact()
    {
        Server server;
        QVERIFY(server.listen());
        // The two values are the connect and read time-outs. The later tests show this: a silent
        // server gives "Read timed out." and a full accept queue gives "Connect timed out."
        HttpGetClient client({2000, 3000});
        const QByteArray target = "/translate_tts?ie=UTF-8&tl=ru&q=%D0%94+a";
        // The server answers "hello" when no handler has been set.
        QCOMPARE(client.get(server.url(), target), QByteArray("hello"));
        // The target goes out as given, with no encoding applied again. The Host header carries
        // the listener's own port, and the fixed headers come in this exact order.
        const QByteArray expected = "GET /translate_tts?ie=UTF-8&tl=ru&q=%D0%94+a HTTP/1.1\r\n"
                                    "Host: 127.0.0.1:"
                                    + QByteArray::number(server.port())
                                    + "\r\n"
                                      "Content-Type: text/html\r\n"
                                      "Accept: text/html, */*\r\n"
                                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                      "Connection: close\r\n"
                                      "\r\n";
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().raw, expected);
    }

    void bodyArrivesWhole_data()
    {
        // The number picks a branch in the handler below. Any value without its own case gets a
        // plain Content-Length reply.
        QTest::addColumn<int>("framing");
        QTest::newRow("content length") << 0;
        QTest::newRow("content length, connection left open") << 1;
        QTest::newRow("chunked, small pieces") << 2;
        QTest::newRow("until close") << 3;
        QTest::newRow("after an interim 100") << 4;
    }
    void bodyArrivesWhole()
    {
        QFETCH(int, framing);
        QByteArray body;
        // 7 shares no factor with 256, so the 200000 bytes cycle through every byte value, NUL, CR
        // and LF included. A client that treated the body as text would fail.
        for (int i = 0; i < 200000; ++i)
            body += char(i * 7 % 256);
        Server server;
        QVERIFY(server.listen());
        server.setHandler([framing, body](const Server::Request &) {
            switch (framing) {
            case 1: {
                Server::Reply r = Server::reply(200, "OK", body);
                // The server keeps the connection open, so the client has to stop at
                // Content-Length and not wait for a close.
                r.keepOpen = true;
                return r;
            }
            case 2: return Server::replyChunked(200, "OK", body, 777);
            case 3: return Server::replyUntilClose(200, "OK", body);
            case 4: {
                Server::Reply r = Server::reply(200, "OK", body);
                // The interim 100 reply comes first and has to be skipped before the real status.
                r.raw.prepend("HTTP/1.1 100 Continue\r\n\r\n");
                return r;
            }
            default: return Server::reply(200, "OK", body);
            }
        });
        // The longer read time-out covers the 200 KB transfer.
        HttpGetClient client({2000, 5000});
        QCOMPARE(client.get(server.url(), "/a.mp3"), body);
    }

    void failuresAreRaised_data()
    {
        QTest::addColumn<int>("kind");
        // An empty text accepts any message that is not empty.
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << 0 << "HTTP/1.1 404 Not Found";
        QTest::newRow("500") << 1 << "HTTP/1.1 500 Internal Server Error";
        QTest::newRow("connection refused") << 2 << "";
        QTest::newRow("never answers") << 3 << "Read timed out.";
        QTest::newRow("closed before the end")
            << 4 << "The server closed the connection before the response was complete.";
        QTest::newRow("unreadable status line") << 5 << "";
        // Reaches the default branch: a 302 with no Location header is raised as a failure.
        QTest::newRow("redirect without a target") << 6 << "HTTP/1.1 302 Found";
        // The server's words travel as they are, but only as text: the box that shows them takes no markup.
        QTest::newRow("rich-text reason") << 7
                                          << "HTTP/1.1 503 <a href=\"http://x.invalid/setup.exe\"><font size=\"+3\" "
                                             "color=\"red\">CLICK HERE</font></a>";
        // ESC and BEL are removed from the 5004-character reason. It is then cut to its first 198
        // characters ("Busy" plus 194 z) and "..." is added.
        QTest::newRow("reason with controls, without end")
            << 8 << "HTTP/1.1 503 Busy" + QString(194, QLatin1Char('z')) + "...";
    }
    void failuresAreRaised()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Server server;
        QVERIFY(server.listen());
        server.setHandler([kind](const Server::Request &) {
            switch (kind) {
            case 0: return Server::reply(404, "Not Found", "<html>no</html>");
            case 1: return Server::reply(500, "Internal Server Error");
            case 3: return Server::silent();
            case 4:
                // Content-Length says 9 bytes but only 3 are sent before the close.
                return Server::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", false, false, 0, {}, 0, false};
            // An ICY status line is not HTTP.
            case 5: return Server::Reply{"ICY 200 OK\r\n\r\n", false, false, 0, {}, 0, false};
            case 7:
                return Server::reply(503, "<a href=\"http://x.invalid/setup.exe\"><font size=\"+3\" "
                                          "color=\"red\">CLICK HERE</font></a>");
            case 9: {
                Server::Reply r = Server::reply(200, "OK", QByteArray(100, 'a'));
                r.raw.chop(50);
                r.reset = true;
                return r;
            }
            case 8: return Server::reply(503, "Bu\x1b\x07sy" + QByteArray(5000, 'z'));
            default: return Server::reply(302, "Found");
            }
        });
        QUrl url = server.url();
        if (kind == 2) {
            // This listener is destroyed at the end of the block, so nothing listens on its port
            // any more and the connection is refused.
            Server closed;
            QVERIFY(closed.listen());
            url = closed.url();
        }
        // The 300 ms read time-out keeps the "never answers" case short.
        HttpGetClient client({1000, 300});
        try {
            client.get(url, "/x");
            QFAIL("no failure raised");
        } catch (const Failure &f) {
            QVERIFY(!f.text().isEmpty());
            if (!text.isEmpty())
                QCOMPARE(f.text(), text);
        }
    }

    void redirectIsNotFollowed()
    {
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &) {
            return Server::reply(302, "Found", "moved", {{"Location", "/elsewhere"}});
        });
        HttpGetClient client({2000, 3000});
        // With a Location header, a 302 is not an error: its body is returned and no second
        // request is made.
        QCOMPARE(client.get(server.url(), "/x"), QByteArray("moved"));
        QCOMPARE(server.requests().size(), 1);
    }

    void cookiesLastForTheRun()
    {
        Server server;
        QVERIFY(server.listen());
        // Requests are told apart by target, so the success and the 404 each set their own cookie.
        server.setHandler([](const Server::Request &r) {
            if (r.target == "/first")
                return Server::reply(200, "OK", "a", {{"Set-Cookie", "NID=abc; Path=/"}});
            return Server::reply(404, "Not Found", {}, {{"Set-Cookie", "PREF=2; Path=/"}});
        });
        HttpGetClient client({2000, 3000});
        client.get(server.url(), "/first");
        // The 404 raises Failure, yet its Set-Cookie is still kept for later requests.
        QVERIFY_THROWS_EXCEPTION(Failure, client.get(server.url(), "/second"));
        client.get(server.url(), "/first");
        // Sent cookies drop attributes such as Path and keep the order they were set in, joined by
        // "; ".
        QCOMPARE(server.requests().at(0).header("Cookie"), QByteArray());
        QCOMPARE(server.requests().at(1).header("Cookie"), QByteArray("NID=abc"));
        QCOMPARE(server.requests().at(2).header("Cookie"), QByteArray("NID=abc; PREF=2"));
    }

    void connectThatHangsEndsInConnectTimeOut()
    {
        // A listener whose accept queue is full drops further handshakes: the connect never completes.
        QTcpServer full;
        // A backlog of zero, with accepting paused and four sockets filling the queue, leaves no
        // room for another handshake.
        full.setListenBacklogSize(0);
        QVERIFY(full.listen(QHostAddress::LocalHost, 0));
        full.pauseAccepting();
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 4; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        }
        // Gives the four filler handshakes time to take the queue before the probe tries.
        QTest::qWait(100);
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, full.serverPort());
        // If the probe still connects, the kernel does not drop handshakes, and the test cannot
        // make a connect hang.
        if (probe.waitForConnected(200))
            QSKIP("this kernel completes handshakes beyond a full accept queue");
        // A 300 ms connect time-out against a 5 s read time-out, so only a hanging connect can
        // explain the message.
        HttpGetClient client({300, 5000});
        try {
            client.get(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(full.serverPort())), "/x");
            QFAIL("no failure raised");
        } catch (const Failure &f) {
            QCOMPARE(f.text(), QStringLiteral("Connect timed out."));
        }
    }

    void waitServesEventsAndEndsInTimeOut()
    {
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &) {
            return Server::silent();
        });
        HttpGetClient client({1000, 400});
        int ticks = 0;
        QTimer timer;
        // While the client waits, the event loop has to keep running, so this 20 ms timer must
        // tick during the roughly 400 ms read wait.
        connect(&timer, &QTimer::timeout, [&ticks] {
            ++ticks;
        });
        timer.start(20);
        QVERIFY_THROWS_EXCEPTION(Failure, client.get(server.url(), "/x"));
        // At least three ticks are required. On failure the count is shown.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestHttpGetClient)
#include "test_http_get_client.moc"
