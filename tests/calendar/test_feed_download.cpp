// The feed's download against servers that never finish: each ends at its deadline or its size bound, and the
// connection is closed then, whatever the server goes on sending.
#include "calendar/FeedDownload.h"

#include "LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// Sets FeedDownload against a loopback server that misbehaves in fixed ways, and against a
// redirect chain that ends in a good answer.
class TestFeedDownload : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a server mode with a text the failure message must contain. Its numbers match
    // the 2000 ms timeout and the 1048576-byte bound set below, and the redirect limit.
    void hostileServersAreLeftAtTheBound_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("failure");

        QTest::newRow("endless chunked body") << "chunked"
                                              << "larger than 1048576 bytes";
        QTest::newRow("endless unframed body") << "unframed"
                                               << "larger than 1048576 bytes";
        QTest::newRow("endless headers") << "headers"
                                         << "Response headers too large";
        QTest::newRow("slow drip") << "drip"
                                   << "no complete answer within 2000 ms";
        QTest::newRow("redirect loop") << "loop"
                                       << "more than 5 redirects";
    }
    void hostileServersAreLeftAtTheBound()
    {
        QFETCH(QString, mode);
        QFETCH(QString, failure);

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // mode is captured by reference. The last branch answers every request with a 302 to its
        // own target plus "x", so the redirects never end.
        server.setHandler([&](const LoopbackHttpServer::Request &request) {
            if (mode == QLatin1String("chunked"))
                return LoopbackHttpServer::endlessBody(true);
            if (mode == QLatin1String("unframed"))
                return LoopbackHttpServer::endlessBody(false);
            if (mode == QLatin1String("headers"))
                return LoopbackHttpServer::endlessHeaders();
            if (mode == QLatin1String("drip"))
                return LoopbackHttpServer::slowDrip(50);
            return LoopbackHttpServer::reply(302, "Found", {}, {{"Location", request.target + "x"}});
        });

        FeedDownload download;
        download.setTimeoutMs(2000);
        download.setMaxBytes(1024 * 1024);
        QSignalSpy finished(&download, &FeedDownload::finished);
        QElapsedTimer clock;
        clock.start();
        download.start(server.url(QStringLiteral("/ffcal_week_this.xml")));
        // The bound is 2 s; an unbounded download runs on for as long as the server sends.
        QVERIFY(finished.wait(12000));
        const qint64 tookMs = clock.elapsed();
        const QString text = finished.first().at(1).toString();
        QVERIFY2(text.contains(failure), qPrintable(text));
        // A failed download delivers an empty body in the first argument, whatever part of the
        // body had arrived.
        QVERIFY(finished.first().at(0).toByteArray().isEmpty());
        // 8 s leaves slack above the 2 s bound while staying well below the 12 s wait, so a
        // download that ignored its bound would fail here.
        QVERIFY2(tookMs < 8000, qPrintable(QString::number(tookMs)));
        QVERIFY(!download.isRunning());
        // The server sees the connection go: nothing keeps reading from it after the give-up.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
        // Closing the connection must not bring a second finished signal.
        QCOMPARE(finished.size(), 1);
    }

    void answerAfterRedirectsArrivesWhole()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The body is sent in chunks of 777 bytes, so it arrives in many pieces that must be
        // joined in order and compared byte for byte.
        const QByteArray body = QByteArray("<weeklyevents>") + QByteArray(100000, ' ') + "</weeklyevents>";
        server.setHandler([&](const LoopbackHttpServer::Request &request) {
            // Each redirect adds "/x" to the target: "/ffcal.xml" is 10 characters, then 12, 14,
            // 16 and 18, so four 301s come before the 200, making five requests.
            if (request.target.size() < 17)
                return LoopbackHttpServer::reply(301, "Moved", {}, {{"Location", request.target + "/x"}});
            return LoopbackHttpServer::replyChunked(200, "OK", body, 777);
        });
        FeedDownload download;
        QSignalSpy finished(&download, &FeedDownload::finished);
        download.start(server.url(QStringLiteral("/ffcal.xml")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(1).toString(), QString());
        QCOMPARE(finished.first().at(0).toByteArray(), body);
        QCOMPARE(server.requests().size(), 5);
        // The first request is compared byte for byte: the request line, Host with the loopback
        // port, the Accept and User-Agent headers, Connection: close, then the blank line.
        QCOMPARE(
            server.requests().first().raw,
            "GET /ffcal.xml HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
                + "\r\nAccept: application/xml, text/xml, */*\r\nUser-Agent: Veltrane\r\nConnection: close\r\n\r\n");
    }
};

QTEST_GUILESS_MAIN(TestFeedDownload)
#include "test_feed_download.moc"
