// FetchPage: the request on the wire, redirects, the kept page, the marker rule and bounded, re-entrant waits.
#include "FakeServices.h"
#include "LoopbackHttpServer.h"
#include "online/PageFetcher.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Server = LoopbackHttpServer;

// Every test starts its own loopback HTTP server and inspects the requests it recorded, so each
// case checks both what the fetcher put on the wire and what it kept as the page.
class TestPageFetcher : public QObject
{
    Q_OBJECT

private:
    // Shared by every fetcher built in this class; tests set online to false to model a lost
    // connection, and fetcher() sets it back to true, so that switch lasts only until the next
    // call to fetcher().
    FakeNetState m_net;

    // Returns a fetcher that owns nothing of m_net and starts from online = true; tests that need
    // shorter waits call setTimeouts again on the result, which replaces the {2000, 3000} set
    // here.
    std::unique_ptr<PageFetcher> fetcher()
    {
        m_net.online = true;
        auto f = std::make_unique<PageFetcher>(&m_net);
        f->setTimeouts({2000, 3000});
        return f;
    }

private slots:
    // A POST with no parameters still carries Content-Type and Content-Length: 0, and the Host
    // line includes the port because the loopback port is never 80; the server's default handler
    // answers "hello".
    void requestOnTheWireIsExact()
    {
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        // fetchPage returns only once the exchange is over, which is why the recorded requests and
        // the page are checked straight after it with no waiting.
        f->fetchPage(server.url(QStringLiteral("/attachments/update.html?v=1")).toString());

        QCOMPARE(server.requests().size(), 1);
        const QByteArray expected
            = "POST /attachments/update.html?v=1 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 0\r\n"
              "Connection: keep-alive\r\n"
              "Host: 127.0.0.1:"
              + QByteArray::number(server.port())
              + "\r\n"
                "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                "Accept-Charset: windows-1251,utf-8;q=0.7,*;q=0.7\r\n"
                "Accept-Language: ru,en-us;q=0.7,en;q=0.3\r\n"
                "Referer: http://www.example.com/\r\n"
                "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; ru; rv:1.9.0.10) Gecko/2009042316 "
                "Firefox/3.0.10\r\n"
                "\r\n";
        QCOMPARE(server.requests().first().raw, expected);
        QCOMPARE(f->lastPageText(), QStringLiteral("hello"));
    }

    // Three rows: no port in the URL, port 80 written out, and another port; only the last must
    // appear in Host.
    void hostHeaderNamesPortOnlyWhenNotEighty_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("default port") << "http://site.test/x" << QByteArray("site.test");
        QTest::newRow("explicit 80") << "http://site.test:80/x" << QByteArray("site.test");
        QTest::newRow("8080") << "http://site.test:8080/x" << QByteArray("site.test:8080");
    }
    void hostHeaderNamesPortOnlyWhenNotEighty()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, host);
        // buildRequest is static, so the header can be checked without any network; the CRLF on
        // both sides of the match makes it the whole header line, not a prefix of a longer host.
        const QByteArray request = PageFetcher::buildRequest(QUrl(url), "POST", {}, {});
        QVERIFY2(request.contains("\r\nHost: " + host + "\r\n"), request.constData());
    }

    // Spaces become %20 rather than "+", and an "&" inside a value is escaped so it cannot split a
    // pair: "a=1%202" (7) + "&" (1) + "b=x%26y" (7) gives the Content-Length of 15.
    void paramsAreJoinedAndEncoded()
    {
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        f->fetchPage(server.url().toString(), {{"a", "1 2"}, {"b", "x&y"}});
        QCOMPARE(server.requests().first().body, QByteArray("a=1%202&b=x%26y"));
        QCOMPARE(server.requests().first().header("Content-Length"), QByteArray("15"));
    }

    // Going offline must neither reach the server (the count stays at 1) nor clear the page: the
    // handler now answers "other", yet "hello" stays.
    void offlineSendsNothingAndKeepsPage()
    {
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        f->fetchPage(server.url().toString());
        QCOMPARE(f->lastPageText(), QStringLiteral("hello"));
        m_net.online = false;
        server.setHandler([](const Server::Request &) {
            return Server::reply(200, "OK", "other");
        });
        f->fetchPage(server.url().toString());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(f->lastPageText(), QStringLiteral("hello"));
    }

    // kind selects the failure: 0 and 1 are error statuses, 2 a port nobody listens on, 3 a reply
    // with no status line, 4 a body shorter than its Content-Length, 5 a server that never
    // answers.
    void failureKeepsLastGoodPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("404") << 0;
        QTest::newRow("500") << 1;
        QTest::newRow("connection refused") << 2;
        QTest::newRow("unreadable status line") << 3;
        QTest::newRow("body cut short") << 4;
        QTest::newRow("server never answers") << 5;
    }
    void failureKeepsLastGoodPage()
    {
        QFETCH(int, kind);
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        // Shorter waits than fetcher()'s, so the row whose server stays silent ends quickly.
        f->setTimeouts({1000, 300});
        server.setHandler([](const Server::Request &) {
            return Server::reply(200, "OK", "good page");
        });
        f->fetchPage(server.url().toString());
        QCOMPARE(f->lastPageText(), QStringLiteral("good page"));

        // Taken before any change so that only kind 2 points the second fetch somewhere else.
        QString url = server.url().toString();
        server.setHandler([kind](const Server::Request &) {
            switch (kind) {
            case 0: return Server::reply(404, "Not Found", "<html>missing</html>");
            case 1: return Server::reply(500, "Internal Server Error", "oops");
            // Raw bytes with no HTTP status line, and none of the Reply options set.
            case 3: return Server::Reply{"garbage\r\n\r\n", false, false, 0, {}, 0, false};
            case 4:
                // Content-Length promises 100 bytes but only the 5 of "short" are sent.
                return Server::Reply{
                    "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", false, false, 0, {}, 0, false};
            // Covers kinds 2 and 5; for kind 2 this handler is never reached, because the fetch
            // goes to the closed port.
            default: return Server::silent();
            }
        });
        // A second server is opened only to get a free port and is destroyed at the end of the
        // block, so connecting to it is refused.
        if (kind == 2) {
            Server closed;
            QVERIFY(closed.listen());
            url = closed.url().toString();
        } // closed's port is free again here: nobody listens on it
        f->fetchPage(url);
        QCOMPARE(f->lastPageText(), QStringLiteral("good page"));
    }

    // Every count runs both through the blocking fetchPage and through fetchPageAsync; 16 is the
    // first count past the limit, so its page never arrives.
    void redirectsFollowedUpToFifteen_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("async");
        for (bool async : {false, true}) {
            const char *way = async ? "without waiting: " : "waiting: ";
            QTest::addRow("%sone", way) << 1 << true << async;
            QTest::addRow("%sfifteen", way) << 15 << true << async;
            QTest::addRow("%ssixteen", way) << 16 << false << async;
        }
    }
    void redirectsFollowedUpToFifteen()
    {
        QFETCH(int, redirects);
        QFETCH(bool, arrives);
        QFETCH(bool, async);
        Server server;
        QVERIFY(server.listen());
        // The step number follows "/step", so "/step3" gives 3 and is answered with a 302 to
        // "/step4"; a chain of n redirects thus costs n 302 replies before the 200.
        server.setHandler([redirects](const Server::Request &r) {
            const int step = r.target.mid(QByteArray("/step").size()).toInt();
            if (step < redirects)
                return Server::reply(302, "Found", {}, {{"Location", "/step" + QByteArray::number(step + 1)}});
            return Server::reply(200, "OK", "final");
        });
        auto f = fetcher();
        if (async) {
            bool done = false;
            // The callback records completion; the check right after proves it is not called from
            // inside fetchPageAsync itself, and QTRY_VERIFY spins the event loop until it is.
            f->fetchPageAsync(server.url(QStringLiteral("/step0")).toString(), [&done] {
                done = true;
            });
            QVERIFY(!done);
            QTRY_VERIFY(done);
        } else {
            f->fetchPage(server.url(QStringLiteral("/step0")).toString());
        }
        // A fresh fetcher starts with an empty page, so the 16-redirect rows show that the chain
        // that goes over the limit stores nothing.
        QCOMPARE(f->lastPageText(), arrives ? QStringLiteral("final") : QString());
        // The first request plus one per redirect followed: 1 redirect gives 2 requests, 15 give
        // 16, and 16 also give 16, since the sixteenth Location is never requested.
        QCOMPARE(server.requests().size(), qMin(redirects, PageFetcher::MaxRedirects) + 1);
        // A 302 after a POST fetches the new address with GET, like a browser.
        QCOMPARE(server.requests().at(1).method, QByteArray("GET"));
    }

    // Both ways of fetching must bound the whole chain, not each step.
    void slowRedirectsShareOneDeadline_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("waiting") << false;
        QTest::newRow("without waiting") << true;
    }
    void slowRedirectsShareOneDeadline()
    {
        QFETCH(bool, async);
        Server server;
        QVERIFY(server.listen());
        // Each step answers well within the time a fetch has; ten of them do not.
        server.setHandler([](const Server::Request &r) {
            const int step = r.target.mid(QByteArray("/step").size()).toInt();
            // Each of the ten 302s is held back 250 ms, 2.5 s in all, against the 1000 ms waits
            // set below.
            if (step < 10)
                return Server::delayed(
                    Server::reply(302, "Found", {}, {{"Location", "/step" + QByteArray::number(step + 1)}}), 250);
            return Server::reply(200, "OK", "final");
        });
        auto f = fetcher();
        f->setTimeouts({1000, 1000});
        if (async) {
            bool done = false;
            f->fetchPageAsync(server.url(QStringLiteral("/step0")).toString(), [&done] {
                done = true;
            });
            // The macro's limit is far above the fetcher's, so it is the fetcher, not the test,
            // that ends the wait.
            QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        } else {
            f->fetchPage(server.url(QStringLiteral("/step0")).toString());
        }
        QCOMPARE(f->lastPageText(), QString());
        // Given up inside the chain: the last steps were never asked for.
        QVERIFY2(server.requests().size() < 10, qPrintable(QString::number(server.requests().size())));
    }

    // The cookie set on the 302 from /login goes with the redirected request for /page (request
    // 1), but the next, separate fetch of /page (request 2) carries none: requests are /login,
    // /page, /page.
    void cookiesLiveForOneFetchOnly()
    {
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &r) {
            if (r.target == "/login")
                return Server::reply(302, "Found", {}, {{"Location", "/page"}, {"Set-Cookie", "sid=42; Path=/"}});
            return Server::reply(200, "OK", "page");
        });
        auto f = fetcher();
        f->fetchPage(server.url(QStringLiteral("/login")).toString());
        f->fetchPage(server.url(QStringLiteral("/page")).toString());
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().at(1).header("Cookie"), QByteArray("sid=42"));
        QCOMPARE(server.requests().at(2).header("Cookie"), QByteArray());
    }

    void pageIsKeptByteForByte()
    {
        // Windows-1251 text and a NUL: no character-set conversion anywhere.
        const QByteArray body("\xC2\xE5\xF0\xF1\xE8\xFF 2.1.0.3\0end", 17);
        Server server;
        QVERIFY(server.listen());
        server.setHandler([body](const Server::Request &) {
            // The body is sent with replyUntilClose instead of reply.
            return Server::replyUntilClose(200, "OK", body);
        });
        auto f = fetcher();
        f->fetchPage(server.url().toString());
        QCOMPARE(f->lastPageBytes(), body);
        // One character per byte, and the Latin-1 round trip gives back the exact bytes only if
        // each byte became the character with the same code.
        QCOMPARE(f->lastPageText().size(), body.size());
        QCOMPARE(f->lastPageText().toLatin1(), body);
    }

    // The registrationMarkerSeen signal fires for every fetch whose kept page holds "s1_reg=",
    // including failed fetches that leave such a page in place, and never for a page received with
    // an error status.
    void markerAsksForAttentionUntilAPageWithoutIt()
    {
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        QSignalSpy marker(f.get(), &PageFetcher::registrationMarkerSeen);
        QList<Server::Reply> replies{
            Server::reply(200, "OK", "plain"),        // no marker
            Server::reply(200, "OK", "x s1_reg=1 y"), // marker arrives
            Server::reply(404, "Not Found", "gone"),  // failed: the kept page still has it
            Server::reply(200, "OK", "clean page"),   // a page without it ends the rule
            Server::reply(500, "Error", "s1_reg="),   // a failed page never counts
        };
        // The expected count after each fetch, one per reply in the list: no marker 0, marker 1, a
        // 404 keeps that page so 2, a clean page stays at 2, and a 500 whose body has the marker
        // also stays at 2.
        const QList<int> expected{0, 1, 2, 2, 2};
        // Each request consumes the next scripted reply in order; the five fetches in the loop use
        // all five.
        server.setHandler([&replies](const Server::Request &) {
            return replies.takeFirst();
        });
        for (int i = 0; i < expected.size(); ++i) {
            f->fetchPage(server.url().toString());
            QCOMPARE(marker.size(), expected.at(i));
        }
        // The offline fetch sends no request, so the handler is not called a sixth time, and the
        // kept page is the clean one, so the count stays at 2.
        m_net.online = false;
        f->fetchPage(server.url().toString());
        QCOMPARE(marker.size(), 2);
    }

    // The 20 ms timer can tick only if the event loop keeps running while the blocking fetchPage
    // waits; three ticks are required, and the silent server must still have received its one
    // request.
    void silentServerEndsInTimeOutWhileEventsAreServed()
    {
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &) {
            return Server::silent();
        });
        auto f = fetcher();
        f->setTimeouts({1000, 400});
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] {
            ++ticks;
        });
        timer.start(20);
        f->fetchPage(server.url().toString());
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(f->lastPageText(), QString());
    }

    // The fetcher is made with new, not through fetcher(), so the timer can delete it 50 ms into
    // its own fetchPage, while the 302 for /a is still held back 200 ms.
    void fetcherDestroyedDuringTheWait()
    {
        // The window closing while a redirect chain is under way: the chain's end touches nothing of it.
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &r) {
            if (r.target == "/a")
                return Server::delayed(Server::reply(302, "Found", {}, {{"Location", "/b"}}), 200);
            return Server::reply(200, "OK", "b");
        });
        m_net.online = true;
        auto *f = new PageFetcher(&m_net);
        QTimer::singleShot(50, [f] {
            delete f;
        });
        f->fetchPage(server.url(QStringLiteral("/a")).toString());
        // The redirect to /b is still expected to reach the server after the fetcher is gone.
        QCOMPARE(server.requests().size(), 2);
    }

    // The fetcher is deleted after the server has the request but before its 200 ms delayed
    // answer; the 400 ms wait covers that answer, and the callback must never run.
    void fetcherDestroyedBeforeTheAnswerWithoutWaiting()
    {
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &) {
            return Server::delayed(Server::reply(200, "OK", "late"), 200);
        });
        m_net.online = true;
        auto *f = new PageFetcher(&m_net);
        bool done = false;
        f->fetchPageAsync(server.url().toString(), [&done] {
            done = true;
        });
        // Waits until the request has really arrived, so the deletion happens while the answer is
        // pending.
        QTRY_COMPARE(server.requests().size(), 1);
        delete f;
        QTest::qWait(400);
        QVERIFY(!done);
    }

    // Even offline, the callback is not called inside fetchPageAsync but later from the event
    // loop, and no request reaches the server.
    void offlineWithoutWaitingAnswersLaterAndSendsNothing()
    {
        Server server;
        QVERIFY(server.listen());
        auto f = fetcher();
        m_net.online = false;
        bool done = false;
        f->fetchPageAsync(server.url().toString(), [&done] {
            done = true;
        });
        QVERIFY(!done);
        QTRY_VERIFY(done);
        QCOMPARE(server.requests().size(), 0);
    }

    void nestedFetchesKeepTheirOwnAnswers()
    {
        // The outer fetch waits for a slow page; a timer starts another fetch inside that wait.
        Server server;
        QVERIFY(server.listen());
        server.setHandler([](const Server::Request &r) {
            // /slow is held back 300 ms and then sent as 5000 'A' bytes in chunks, so the outer
            // fetch is still waiting when the timer fires at 50 ms.
            if (r.target == "/slow")
                return Server::delayed(Server::replyChunked(200, "OK", QByteArray(5000, 'A'), 700), 300);
            return Server::reply(200, "OK", QByteArray(3000, 'B'));
        });
        auto f = fetcher();
        QByteArray innerPage;
        // Runs inside the outer fetchPage's wait; the inner blocking fetch of /fast must return
        // its own 3000 'B' bytes, read right away before the outer fetch ends.
        QTimer::singleShot(50, [&] {
            f->fetchPage(server.url(QStringLiteral("/fast")).toString());
            innerPage = f->lastPageBytes();
        });
        f->fetchPage(server.url(QStringLiteral("/slow")).toString());
        QCOMPARE(innerPage, QByteArray(3000, 'B'));
        // The last one to complete sets the page.
        QCOMPARE(f->lastPageBytes(), QByteArray(5000, 'A'));
    }
};

// A QCoreApplication-based main that runs every private slot as a test.
QTEST_GUILESS_MAIN(TestPageFetcher)
#include "test_page_fetcher.moc"
