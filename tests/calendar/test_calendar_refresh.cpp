// The calendar kept current while the program runs: when another import is due, and a real refresh against a
// loopback feed server that is imported again at a new day and after some hours, with failures keeping the rows.
#include "calendar/CalendarRefresh.h"

#include "FakeServices.h"
#include "LoopbackHttpServer.h"
#include "TempAppDir.h"
#include "calendar/CalendarImport.h"
#include "calendar/CalendarPanel.h"
#include "store/DataSet.h"
#include "store/TableSchemas.h"

#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// Checks CalendarRefresh in two ways: first isDue as a pure function of three timestamps, then a
// whole refresh loop driven by a fake clock and a fake network against a loopback feed server.
class TestCalendarRefresh : public QObject
{
    Q_OBJECT
private slots:
    // The rows encode the rule. With nothing attempted an import is due. After a success it is due
    // again after three hours (14:59 is not, 15:00 is), on a new local day, or when now is earlier
    // than the success. After a later failed attempt, even a first one, the next try waits fifteen
    // minutes past that attempt.
    void due_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("lastSuccess"); // empty: none yet
        QTest::addColumn<QString>("lastAttempt"); // empty: none yet
        QTest::addColumn<bool>("due");

        QTest::newRow("never imported") << "2025-05-05 12:00"
                                        << ""
                                        << "" << true;
        QTest::newRow("an hour after a success") << "2025-05-05 13:00"
                                                 << "2025-05-05 12:00"
                                                 << "2025-05-05 12:00" << false;
        QTest::newRow("three hours after") << "2025-05-05 15:00"
                                           << "2025-05-05 12:00"
                                           << "2025-05-05 12:00" << true;
        QTest::newRow("just before three hours") << "2025-05-05 14:59"
                                                 << "2025-05-05 12:00"
                                                 << "2025-05-05 12:00" << false;
        // Only 31 minutes have passed since the success, so the change of local date alone makes
        // this row due.
        QTest::newRow("a new day, a minute after midnight") << "2025-05-06 00:01"
                                                            << "2025-05-05 23:30"
                                                            << "2025-05-05 23:30" << true;
        // Here the attempt is the later stamp: the success is 3 h 10 min old, yet 10 minutes after
        // the failed attempt nothing is due.
        QTest::newRow("a failed attempt is not repeated at once") << "2025-05-05 15:10"
                                                                  << "2025-05-05 12:00"
                                                                  << "2025-05-05 15:00" << false;
        QTest::newRow("a failed attempt is repeated after a quarter of an hour") << "2025-05-05 15:15"
                                                                                 << "2025-05-05 12:00"
                                                                                 << "2025-05-05 15:00" << true;
        QTest::newRow("the first attempt failed, the next comes later") << "2025-05-05 12:05"
                                                                        << ""
                                                                        << "2025-05-05 12:00" << false;
        QTest::newRow("a clock set back") << "2025-05-05 11:00"
                                          << "2025-05-05 12:00"
                                          << "2025-05-05 12:00" << true;
    }
    void due()
    {
        QFETCH(QString, now);
        QFETCH(QString, lastSuccess);
        QFETCH(QString, lastAttempt);
        QFETCH(bool, due);
        // An empty text parses to an invalid QDateTime, and that invalid value is how "none yet"
        // reaches isDue.
        const auto at = [](const QString &text) {
            return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
        };
        QCOMPARE(CalendarRefresh::isDue(at(now), at(lastSuccess), at(lastAttempt)), due);
    }

    void aRunningProgramImportsAgain()
    {
        TempAppDir dir;
        FakeServices fakes;
        fakes.net.online = true;
        fakes.clock.setLocal(QDateTime(QDate(2025, 5, 5), QTime(12, 0)));
        DataSet econom;
        TableSchemas::openEconom(econom, dir.appDir());
        QFile fixture(QStringLiteral(CALENDAR_FIXTURES "/week-2025-05-04.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray week = fixture.readAll();
        LoopbackHttpServer server;
        // The handler captures this flag by reference, so flipping it later switches the same
        // server between the fixture and a 503 without a restart.
        bool answering = true;
        server.setHandler([&](const LoopbackHttpServer::Request &) {
            return answering ? LoopbackHttpServer::reply(200, "OK", week)
                             : LoopbackHttpServer::reply(503, "Service Unavailable", {});
        });
        QVERIFY(server.listen());
        CalendarImport import(&econom, fakes.services());
        import.setFeedUrl(server.url(QStringLiteral("/ffcal_week_this.xml")));
        CalendarRefresh refresh(import, fakes.clock);
        CalendarPanel panel;
        panel.setClock(&fakes.clock);
        // With this connection each update lands in the panel, whose tooltip is compared with the
        // panel's own text for the last update below.
        connect(&refresh, &CalendarRefresh::updated, &panel, &CalendarPanel::setLastUpdated);
        QSignalSpy done(&import, &CalendarImport::finished);
        // Waits up to 15 s for at least n finished signals, then requires exactly n, so an extra,
        // unexpected import also fails the step.
        const auto finishedImports = [&](int n) {
            return QTest::qWaitFor(
                       [&] {
                           return done.size() >= n;
                       },
                       15000)
                   && done.size() == n;
        };

        // importNow starts at once; the check() made while it runs must not start a second import,
        // which the single request counted after the wait confirms.
        refresh.importNow();
        QVERIFY(refresh.isImporting());
        refresh.check(); // one at a time
        QVERIFY(finishedImports(1));
        QCOMPARE(server.requests().size(), 1);
        // The stamp comes from the fake clock, not the wall clock: 12:00, the moment of the first
        // success.
        QCOMPARE(refresh.lastUpdated(), QDateTime(QDate(2025, 5, 5), QTime(12, 0)));
        QCOMPARE(panel.grid()->toolTip(), panel.lastUpdatedText(refresh.lastUpdated()));
        const int rows = econom.rowCount();
        QVERIFY(rows > 0);

        // At 13:00 the success is one hour old and the day is unchanged, so check() starts
        // nothing.
        fakes.clock.advanceSecs(3600);
        refresh.check();
        QVERIFY(!refresh.isImporting());

        // Three hours on, the server fails: the rows stay, the last update stays, and it is tried again later.
        fakes.clock.advanceSecs(2 * 3600);
        // Takes effect for the next request only, because the handler reads the flag on every
        // request.
        answering = false;
        refresh.check();
        QVERIFY(finishedImports(2));
        // The second argument of finished carries a message, and after the 503 it must not be
        // empty.
        QVERIFY(!done.last().at(1).toString().isEmpty());
        QCOMPARE(econom.rowCount(), rows);
        QCOMPARE(refresh.lastUpdated(), QDateTime(QDate(2025, 5, 5), QTime(12, 0)));
        // 15:01 is one minute after the failed 15:00 attempt, inside its quarter-hour wait.
        fakes.clock.advanceSecs(60);
        refresh.check();
        QVERIFY(!refresh.isImporting());

        // Offline nothing is asked; back online a quarter of an hour later, the feed comes in.
        fakes.net.online = false;
        fakes.clock.advanceSecs(15 * 60);
        // At 15:16 the retry is due, but offline the import finishes (the third signal) without
        // reaching the server: the request count stays at 2.
        refresh.check();
        QVERIFY(finishedImports(3));
        QCOMPARE(server.requests().size(), 2);
        fakes.net.online = true;
        answering = true;
        // 15:31 is fifteen minutes after the offline attempt, so the retry goes out, succeeds and
        // moves lastUpdated to the clock's current time.
        fakes.clock.advanceSecs(15 * 60);
        refresh.check();
        QVERIFY(finishedImports(4));
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(refresh.lastUpdated(), fakes.clock.localNow());

        // The next day is imported within the minute of midnight, and Monday's rows are gone.
        fakes.clock.setLocal(QDateTime(QDate(2025, 5, 6), QTime(0, 0, 30)));
        // The success was at 15:31 the day before, far under three hours ago, so only the new
        // local date makes this import due, thirty seconds past midnight.
        refresh.check();
        QVERIFY(finishedImports(5));
        QCOMPARE(server.requests().size(), 4);
        QVERIFY(econom.rowCount() < rows);
    }
};

QTEST_MAIN(TestCalendarRefresh)
#include "test_calendar_refresh.moc"
