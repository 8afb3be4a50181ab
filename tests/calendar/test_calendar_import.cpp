// The whole calendar: a real week served by a loopback HTTP server into a table file, nothing asked offline,
// and every way the feed can fail leaving the table as it was.
#include "calendar/CalendarImport.h"

#include "FakeServices.h"
#include "LoopbackHttpServer.h"
#include "TempAppDir.h"
#include "store/DataSet.h"
#include "store/TableSchemas.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns an empty array when the fixture file can't be opened; realWeek() checks for that, so a
// missing fixture fails the test instead of serving an empty body.
QByteArray realWeek()
{
    // CALENDAR_FIXTURES has to be a string-literal macro, because it is joined to the file name by
    // literal concatenation.
    QFile file(QStringLiteral(CALENDAR_FIXTURES "/week-2025-05-04.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "title|country|yyyy-MM-dd|HH:mm|impact" of a row.
QString rowText(const DataSet &ds, int r)
{
    // Each field is looked up by name, so rowText does not depend on column order. Dates and times
    // go through fixed formats, so the comparison text never depends on the locale.
    auto v = [&](const char *name) {
        return ds.valueAt(r, ds.fieldIndex(QLatin1String(name)));
    };
    return QStringList{v("title").toString(), v("country").toString(), v("date").toDate().toString(Qt::ISODate),
                       v("time").toTime().toString(QStringLiteral("HH:mm")), v("impact").toString()}
        .join(QLatin1Char('|'));
}

// Members are built in declaration order and destroyed in reverse. calendar holds &econom and the
// fake services, and it is declared after both, so it is destroyed before either of them.
struct Fixture
{
    TempAppDir dir;
    FakeServices fakes;
    DataSet econom;
    LoopbackHttpServer server;
    std::unique_ptr<CalendarImport> calendar;
    // Collects every text handed to the failure callback; realWeek expects it to stay empty after
    // two successful runs.
    QStringList reports;

    Fixture()
    {
        fakes.net.online = true;
        // This puts today at 2025-05-05, after the 2025-04-28 row from addPastRow. A merged feed
        // drops that row (the expected oldest row is dated 2025-05-05), while every failure case
        // must keep it.
        fakes.clock.setLocal(QDateTime(QDate(2025, 5, 5), QTime(12, 0)));
        // The table lives under this fixture's own temporary app directory, so each test starts
        // from a fresh file.
        TableSchemas::openEconom(econom, dir.appDir());
        calendar = std::make_unique<CalendarImport>(&econom, fakes.services());
        // The callback captures this, so a Fixture must not be copied or moved once it is built.
        calendar->setReportFailure([this](const QString &text) {
            reports << text;
        });
        QVERIFY(server.listen());
        // Every request the tests accept must target exactly this path.
        calendar->setFeedUrl(server.url(QStringLiteral("/ffcal_week_this.xml")));
    }

    /// Runs one import to its end; returns the failure text (empty when the feed was merged).
    QString run()
    {
        // The spy exists before importCalendar() is called, so no emission can be missed. A
        // synchronous finish becomes a failure text, which makes every comparison against run()
        // fail.
        QSignalSpy done(calendar.get(), &CalendarImport::finished);
        calendar->importCalendar();
        if (!done.isEmpty())
            return QStringLiteral("finished inside importCalendar()");
        // Waits up to 15 s while running the event loop. That is far longer than the 1000 ms
        // download timeout set in failuresChangeNothing, so the silent-server case still finishes.
        if (!done.wait(15000))
            return QStringLiteral("never finished");
        // Only the first emission is read, and its failure text is the signal's second argument.
        return done.first().at(1).toString();
    }

    // Only title and date are set, which is why failuresChangeNothing expects "Last
    // week||2025-04-28||". saveToFile() puts the row on disk as well as in memory.
    void addPastRow()
    {
        econom.insert();
        econom.fieldByName(QStringLiteral("title")).setValue(QStringLiteral("Last week"));
        econom.fieldByName(QStringLiteral("date")).setValue(QDate(2025, 4, 28));
        econom.post();
        econom.saveToFile();
    }
};

} // namespace

class TestCalendarImport : public QObject
{
    Q_OBJECT
private slots:
    void realWeek_data()
    {
        QTest::addColumn<QString>("framing");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("oldest");

        // Two speeches of one member on one day share title, day and country: the second is not another row.
        const QString moscowNewest = QStringLiteral("PPI y/y|CNY|2025-05-10|04:30|Средний");
        const QString moscowOldest = QStringLiteral("Bank Holiday|JPY|2025-05-05|02:00|Выходной");
        const QString newYorkNewest = QStringLiteral("PPI y/y|CNY|2025-05-09|20:30|Средний");
        const QString newYorkOldest = QStringLiteral("CPI m/m|CHF|2025-05-05|01:30|Высокий");
        // "length" falls through to the plain reply, which has a Content-Length and a
        // Content-Type.
        QTest::newRow("+3, as published") << "length" << 3 << 90 << moscowNewest << moscowOldest;
        QTest::newRow("+3, CRLF, chunked") << "crlf chunked" << 3 << 90 << moscowNewest << moscowOldest;
        // At -5 the same events land eight hours earlier than at +3. For example, PPI y/y at 04:30
        // on the 10th becomes 20:30 on the 9th, and the table holds three rows fewer.
        QTest::newRow("-5, until close") << "close" << -5 << 87 << newYorkNewest << newYorkOldest;
    }
    void realWeek()
    {
        QFETCH(QString, framing);
        QFETCH(int, offset);
        QFETCH(int, rows);
        QFETCH(QString, newest);
        QFETCH(QString, oldest);

        Fixture f;
        f.addPastRow();
        QByteArray body = ::realWeek();
        QVERIFY(!body.isEmpty());
        // Turning every LF into CRLF checks that the feed parser accepts either line ending.
        if (framing.contains(QLatin1String("crlf")))
            body.replace("\n", "\r\n");
        f.server.setHandler([&](const LoopbackHttpServer::Request &) {
            if (framing.contains(QLatin1String("chunked")))
                return LoopbackHttpServer::replyChunked(200, "OK", body, 1000);
            if (framing == QLatin1String("close"))
                return LoopbackHttpServer::replyUntilClose(200, "OK", body);
            return LoopbackHttpServer::reply(200, "OK", body, {{"Content-Type", "text/xml"}});
        });
        // The fake clock takes seconds and the import takes hours; +3 becomes 10800 s.
        f.fakes.clock.setOffsetSeconds(offset * 3600);
        f.calendar->setEarlierOffsetHours(offset);

        QCOMPARE(f.run(), QString());
        // The network layer may ask again when a server closes the connection as it answers.
        QVERIFY(!f.server.requests().isEmpty());
        // Repeated requests are allowed, but each one must be a GET for the feed path.
        for (const auto &request : f.server.requests())
            QCOMPARE(request.method + ' ' + request.target, QByteArray("GET /ffcal_week_this.xml"));
        QCOMPARE(f.econom.rowCount(), rows);
        QCOMPARE(rowText(f.econom, 0), newest);
        QCOMPARE(rowText(f.econom, rows - 1), oldest);

        // Written at once, not only at exit: a second table on the same file sees the week.
        DataSet reread;
        // A separate DataSet on the same file can only see the week if the import itself saved the
        // table, not the Fixture's teardown.
        TableSchemas::openEconom(reread, f.dir.appDir());
        QCOMPARE(reread.rowCount(), rows);
        QCOMPARE(rowText(reread, 0), newest);

        // The next start brings nothing new.
        QCOMPARE(f.run(), QString());
        QCOMPARE(f.econom.rowCount(), rows);
        QVERIFY(f.reports.isEmpty());
    }

    void offlineAsksNothing()
    {
        Fixture f;
        f.fakes.net.online = false;
        f.addPastRow();
        // The fake network reports offline, so the import must end with "offline" before any
        // connection is made.
        QCOMPARE(f.run(), QStringLiteral("offline"));
        QVERIFY(f.server.requests().isEmpty());
        QCOMPARE(f.econom.rowCount(), 1); // last week's row stays without a feed
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("failure");

        QTest::newRow("not found") << "404"
                                   << "HTTP status 404 Not Found";
        // A silent server never answers, so the 1000 ms timeout set below has to end the import.
        QTest::newRow("silent server") << "silent"
                                       << "no complete answer within";
        QTest::newRow("answer too large") << "large"
                                          << "larger than";
        QTest::newRow("not a calendar") << "html"
                                        << "Calendar feed refused";
        QTest::newRow("redirect to a local file") << "file"
                                                  << "HTTP status 302";
        QTest::newRow("nobody listening") << "closed port"
                                          << "refused";
    }
    void failuresChangeNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, failure);

        Fixture f;
        f.addPastRow();
        // The silent case runs into the 1 s limit, and the 5000-byte answer is five times the
        // 1000-byte limit.
        f.calendar->download().setTimeoutMs(1000);
        f.calendar->download().setMaxBytes(1000);
        f.server.setHandler([&](const LoopbackHttpServer::Request &) {
            if (answer == QLatin1String("404"))
                return LoopbackHttpServer::reply(404, "Not Found", "gone");
            if (answer == QLatin1String("silent"))
                return LoopbackHttpServer::silent();
            if (answer == QLatin1String("large"))
                return LoopbackHttpServer::reply(200, "OK", QByteArray(5000, ' '));
            // The expected failure text is the 302 status itself, so the redirect to a file: URL
            // is not followed.
            if (answer == QLatin1String("file"))
                return LoopbackHttpServer::reply(302, "Found", {}, {{"Location", "file:///etc/passwd"}});
            // Any other answer gets status 200 with HTML; the import must refuse it by its
            // content.
            return LoopbackHttpServer::reply(200, "OK", "<html><body>Maintenance</body>");
        });
        if (answer == QLatin1String("closed port")) {
            // This server listens and is destroyed at the end of the block, so the URL names a
            // port that had a listener and now has none.
            LoopbackHttpServer gone;
            QVERIFY(gone.listen());
            f.calendar->setFeedUrl(gone.url(QStringLiteral("/ffcal_week_this.xml")));
        }
        const QString text = f.run();
        // The expected failure is a substring, matched case-insensitively; the actual text is
        // printed when it does not match.
        QVERIFY2(text.contains(failure, Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(f.econom.rowCount(), 1);
        // A failed import must not even remove the past row.
        QCOMPARE(rowText(f.econom, 0), QStringLiteral("Last week||2025-04-28||"));
    }

    void redirectFollowed()
    {
        Fixture f;
        const QByteArray body = ::realWeek();
        f.server.setHandler([&](const LoopbackHttpServer::Request &request) {
            if (request.target == "/ffcal_week_this.xml")
                return LoopbackHttpServer::reply(301, "Moved", {}, {{"Location", "/archive/this-week.xml"}});
            return LoopbackHttpServer::reply(200, "OK", body);
        });
        f.calendar->setEarlierOffsetHours(3);
        QCOMPARE(f.run(), QString());
        // Exactly two requests are allowed here: the feed path, then the redirect target.
        QCOMPARE(f.server.requests().size(), 2);
        // The count is 90, the same as the +3 case in realWeek.
        QCOMPARE(f.econom.rowCount(), 90);
    }
};

// A QCoreApplication is enough, and its event loop drives the spy's wait.
QTEST_GUILESS_MAIN(TestCalendarImport)
#include "test_calendar_import.moc"
