// The scheduler on a fake clock: which events fire, when, how they move, and what a scan leaves behind.
#include "LoopbackHttpServer.h"
#include "PlannerFixture.h"
#include "clock/Voice.h"
#include "online/HttpGetClient.h"
#include "platform/Mp3Player.h"

#include "TableQuery.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

namespace {

// Builds a moment in 2026 with no zone argument, so it is in local time; month defaults to March.
// For example, at(5, 10, 0) is 5 March 2026 10:00:00, and at(5, 10, 15, 0, 4) is 5 April at 10:15.
QDateTime at(int d, int h, int mi, int s = 0, int mo = 3)
{
    return QDateTime(QDate(2026, mo, d), QTime(h, mi, s));
}

// Stands in for the audio player: nothing is played, and each path passed to play() is appended to
// played. A test can then count how many recordings the voice handed on.
class RecordingPlayer : public Mp3Player
{
public:
    QStringList played;
    void close() override {}
    void play(const QString &filePath) override { played << filePath; }
};

} // namespace

class TestAlarmTimer : public QObject
{
    Q_OBJECT
private slots:
    // Runs the same three scans twice, once with a receiver on AlarmTimer::failed and once
    // without. Either way exactly one report must reach the user after the event loop runs,
    // whether as a failed signal or as a prompt box. The scanning guard must be cleared and the
    // controls re-enabled, and the table file must be byte-for-byte unchanged.
    void failingScanThrowsNothingAndIsReportedOnceAfterTheSlot()
    {
        // An event table opened without "Repeat" (the start-up refuses such a file; the store alone takes it),
        // and a bound control that reads the field whenever the controls come back, as the editor does.
        TempAppDir dir;
        // The table has every column the planner reads except "Repeat". It holds one one-off
        // reminder at 14:29:10 on 5 March, which is before the fake clock's 15:00, so a scan has
        // something due to act on.
        QVERIFY(TableQuery::exec(
            dir.path("alarm.cds"),
            "CREATE TABLE alarm (id INTEGER PRIMARY KEY AUTOINCREMENT, Tip INTEGER, Data DATE, Time TIME, "
            "Execute VARCHAR(254), RepeatHour BOOLEAN, RepeatHourStart TIME, RepeatHourEnd TIME, RepeatValue INTEGER, "
            "RepeatValueName INTEGER, Day1 BOOLEAN, Day2 BOOLEAN, Day3 BOOLEAN, Day4 BOOLEAN, Day5 BOOLEAN, "
            "Day6 BOOLEAN, Day7 BOOLEAN); "
            "INSERT INTO alarm (Tip, Data, Time, Execute) VALUES (0, '2026-03-05', '14:29:10', 'call');"));
        DataSet alarm;
        TableSchemas::defineAlarm(alarm);
        // Clearing the required fields lets open() accept a file that lacks "Repeat".
        alarm.setRequiredFields({});
        alarm.setFileName(dir.path("alarm.cds"));
        alarm.open();
        // Reads the missing field each time the controls are re-enabled. The error therefore
        // arises inside the guard that a scan uses to restore the controls, not only in the scan
        // body.
        QObject::connect(&alarm, &DataSet::controlsEnabledChanged, [&alarm](bool enabled) {
            if (enabled)
                alarm.fieldByName(QStringLiteral("Repeat"));
        });
        // Snapshot of the file's bytes, compared after both rounds to show that the failing scans
        // wrote nothing.
        const QByteArray before = dir.read("alarm.cds");

        // With a receiver, the report is expected on the failed signal. Without one, it is looked
        // for among the prompt boxes, and the check below counts both places together.
        for (const bool withReceiver : {true, false}) {
            FakeServices fakes;
            fakes.clock.setLocal(at(5, 15, 0));
            AlarmTimer scheduler(&alarm, fakes.services(), dir.appDir(), QStringLiteral("ru"));
            QStringList reports;
            if (withReceiver)
                QObject::connect(&scheduler, &AlarmTimer::failed, [&reports](const QString &text) {
                    reports << text;
                });
            // Called as the timer calls it; nothing may leave it, nor the guard that brings the controls back.
            scheduler.scan();
            // Right after scan() returns nothing has been reported yet, so the report must be
            // queued and delivered from the event loop.
            QVERIFY(reports.isEmpty() && fakes.prompts.shown.isEmpty()); // not inside the slot
            QCoreApplication::processEvents();
            // Two more scans after the first report has been delivered must not add a second one.
            scheduler.scan();
            scheduler.scan();
            QCoreApplication::processEvents();

            QStringList shown = reports;
            for (const auto &box : std::as_const(fakes.prompts.shown))
                shown << box.text;
            QCOMPARE(shown.size(), 1);
            // The single report must name both the file path and the quoted field name.
            QVERIFY2(shown[0].contains(dir.path("alarm.cds")) && shown[0].contains("\"Repeat\""), qPrintable(shown[0]));
            QVERIFY(!scheduler.isScanning());
            QVERIFY(!alarm.controlsDisabled());
            QVERIFY(fakes.speech.calls.isEmpty());
        }
        QCOMPARE(dir.read("alarm.cds"), before);
    }

    // Constructing the scheduler leaves its timer stopped. The interval is 10000 ms, and start()
    // and stop() switch isActive() directly.
    void timerStartsStoppedAndTicksEveryTenSeconds()
    {
        TempAppDir dir;
        FakeServices fakes;
        DataSet alarm;
        TableSchemas::openAlarm(alarm, dir.appDir());
        AlarmTimer scheduler(&alarm, fakes.services(), dir.appDir(), QStringLiteral("ru"));
        QVERIFY(!scheduler.isActive());
        QCOMPARE(scheduler.timer().interval(), 10000);
        scheduler.start();
        QVERIFY(scheduler.isActive());
        scheduler.stop();
        QVERIFY(!scheduler.isActive());
    }

    // The reminder is due at 5 March 10:00:00. A scan five seconds early does not fire it, a scan
    // on the exact second does, and a scan nine seconds late (still within one ten-second tick)
    // does. A scan on the previous day does not.
    void reminderFiresAtTheFirstScanAtOrAfterItsMoment_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("fires");
        QTest::newRow("five seconds early") << at(5, 9, 59, 55) << false;
        QTest::newRow("on the second") << at(5, 10, 0, 0) << true;
        QTest::newRow("scan nine seconds later") << at(5, 10, 0, 9) << true;
        QTest::newRow("the day before") << at(4, 11, 0, 0) << false;
    }
    void reminderFiresAtTheFirstScanAtOrAfterItsMoment()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, fires);
        PlannerFixture f(now);
        // Event kind 0 is a reminder. add() returns the record's id, which the later checks
        // compare against.
        const int id = f.add(PlannerFixture::event(0, at(5, 10, 0), QStringLiteral("Позвонить брокеру")));
        f.scheduler.scan();
        QCOMPARE(f.reminder.open, fires);
        QCOMPARE(f.fakes.notifier.balloons.size(), fires ? 1 : 0);
        if (!fires)
            return;
        QCOMPARE(f.reminder.id, id);
        // The caption carries the event's own moment as dd.MM.yyyy - HH:mm:ss, not the moment of
        // the scan.
        QCOMPARE(f.reminder.caption, QStringLiteral("Напоминание: 05.03.2026 - 10:00:00"));
        QCOMPARE(f.reminder.message, QStringLiteral("Позвонить брокеру"));
        QCOMPARE(f.fakes.notifier.balloons[0].title, QStringLiteral("Напоминание"));
        QCOMPARE(f.fakes.notifier.balloons[0].seconds, 10);
        QCOMPARE(f.fakes.speech.calls.size(), 1);
        // The sound name is built from the event id, so each event gets its own recording name. It
        // is spoken with refetch set to false.
        QCOMPARE(f.fakes.speech.calls[0].soundName, QStringLiteral("message%1").arg(id));
        QCOMPARE(f.fakes.speech.calls[0].refetch, false);
        // Showing does not complete: the event stays until the window acts on it.
        QVERIFY(f.find(id).has_value());
    }

    // A daily reminder (repeat unit 2) set for 4 March 9:00 is scanned at 5 March 15:00. Closing
    // it moves the event one day, to 5 March 9:00, which is still past, so the next scan shows it
    // again. The second close moves it to 6 March 9:00, which is in the future, so the third scan
    // shows nothing and the count stays at 2.
    void dailyReminderMissedYesterdayFiresTwiceThenMovesToTomorrow()
    {
        PlannerFixture f(at(5, 15, 0));
        const int id = f.add(PlannerFixture::repeating(PlannerFixture::event(0, at(4, 9, 0), "Отчёт"), 2, 0));
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 1);
        f.scheduler.closeReminder(id);
        // The fake window does not close itself. Clearing open lets the next scan show a reminder,
        // because an open reminder holds the others back.
        f.reminder.open = false;
        QCOMPARE(f.momentOf(id), at(5, 9, 0));
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 2);
        f.scheduler.closeReminder(id);
        f.reminder.open = false;
        QCOMPARE(f.momentOf(id), at(6, 9, 0));
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 2);
    }

    // The planner keeps wall-clock moments. Walked through a real New York night scan by scan: an event in the
    // hour that spring-forward skips fires once, at the first scan after the gap (3:00); an event in the hour
    // that fall-back repeats fires once, in the first pass of that hour, and a repeating event moves on by the
    // wall clock, so the repeated hour brings no second firing.
    void clockChangeNightsFireOnce_data()
    {
        QTest::addColumn<QDateTime>("moment");   // New York wall clock
        QTest::addColumn<int>("repeatUnit");     // -1 for a one-off, else RepeatValueName (0 min ... 3 month)
        QTest::addColumn<QDateTime>("walkFrom"); // UTC
        QTest::addColumn<QStringList>("fired");  // "yyyy-MM-dd HH:mm:ss offset-hours"

        // The zone is looked up by its IANA id. The test itself checks below that the id resolved.
        const QTimeZone ny("America/New_York");
        const auto wall = [&ny](int mo, int d, int h, int mi) {
            return QDateTime(QDate(2026, mo, d), QTime(h, mi), ny);
        };
        // 05:00 UTC on 8 March is midnight EST, so four hours of walking spans 0:00–1:59 at -5 and
        // then 3:00–4:59 at -4. In the same way, 04:00 UTC on 1 November is midnight EDT, so that
        // walk covers 1:00–1:59 twice and ends at 2:59 EST.
        const QDateTime springNight(QDate(2026, 3, 8), QTime(5, 0), QTimeZone::utc());
        const QDateTime fallNight(QDate(2026, 11, 1), QTime(4, 0), QTimeZone::utc());
        QTest::newRow("spring-forward, one-off at 2:30")
            << wall(3, 8, 2, 30) << -1 << springNight << QStringList{"2026-03-08 03:00:00 -4"};
        QTest::newRow("spring-forward, daily at 2:30")
            << wall(3, 8, 2, 30) << 2 << springNight << QStringList{"2026-03-08 03:00:00 -4"};
        // Hourly from 0:30, the event fires at 0:30 and 1:30. The 2:30 occurrence falls in the
        // skipped hour, so it fires at 3:00, the first scan after the gap. The next occurrences,
        // 3:30 and 4:30, come after that.
        QTest::newRow("spring-forward, hourly from 0:30")
            << wall(3, 8, 0, 30) << 1 << springNight
            << QStringList{"2026-03-08 00:30:00 -5", "2026-03-08 01:30:00 -5", "2026-03-08 03:00:00 -4",
                           "2026-03-08 03:30:00 -4", "2026-03-08 04:30:00 -4"};
        QTest::newRow("fall-back, one-off at 1:30")
            << wall(11, 1, 1, 30) << -1 << fallNight << QStringList{"2026-11-01 01:30:00 -4"};
        QTest::newRow("fall-back, daily at 1:30")
            << wall(11, 1, 1, 30) << 2 << fallNight << QStringList{"2026-11-01 01:30:00 -4"};
        // Hourly in the fall: after the 1:30 EDT firing, the event moves by wall clock to 2:30, so
        // the second 1:30 (EST) passes silently. It next fires at 2:30 -5.
        QTest::newRow("fall-back, hourly from 0:30")
            << wall(11, 1, 0, 30) << 1 << fallNight
            << QStringList{"2026-11-01 00:30:00 -4", "2026-11-01 01:30:00 -4", "2026-11-01 02:30:00 -5"};
    }
    void clockChangeNightsFireOnce()
    {
        QFETCH(QDateTime, moment);
        QFETCH(int, repeatUnit);
        QFETCH(QDateTime, walkFrom);
        QFETCH(QStringList, fired);
        QVERIFY2(moment.timeZone().isValid(), "America/New_York is not in the system's zone database");

        // The fake clock starts at the walk's first moment, expressed in the event's zone.
        PlannerFixture f(walkFrom.toTimeZone(moment.timeZone()));
        // Only the date and time are kept, with the zone dropped. This is the bare value the table
        // stores, so 2:30 on 8 March can be stored even though New York never shows it.
        PlannerEvent e = PlannerFixture::event(0, QDateTime(moment.date(), moment.time()), QStringLiteral("Ночь"));
        if (repeatUnit >= 0)
            e = PlannerFixture::repeating(e, repeatUnit, 0);
        const int id = f.add(e);
        QStringList seen;
        // Four hours of scans, ten seconds apart, as the scheduler's timer makes them.
        for (QDateTime utc = walkFrom; utc < walkFrom.addSecs(4 * 3600); utc = utc.addSecs(10)) {
            const QDateTime local = utc.toTimeZone(moment.timeZone());
            f.fakes.clock.setLocal(local);
            const int before = f.reminder.shows;
            f.scheduler.scan();
            if (f.reminder.shows == before)
                continue;
            // Records the local time and the whole-hour UTC offset, for example "2026-03-08
            // 03:00:00 -4", to match the data rows.
            seen << local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
                        + QString::number(local.offsetFromUtc() / 3600);
            // Closing completes the occurrence, removing a one-off and moving a repeating event
            // on. Without it, the still-open reminder would block every later firing.
            f.scheduler.closeReminder(id);
            f.reminder.open = false;
        }
        QCOMPARE(seen, fired);
    }

    void halfHourlyReminderMissedForDaysLandsOnItsGrid()
    {
        PlannerFixture f(at(5, 15, 0, 5));
        const int id = f.add(PlannerFixture::repeating(PlannerFixture::event(0, at(1, 8, 10), "Пульс"), 0, 29));
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 1);
        f.scheduler.closeReminder(id);
        QCOMPARE(f.momentOf(id), at(5, 15, 10));
    }

    // Covers each of the four event kinds (0 reminder, 1 launch, 2 power-off, 3 sleep, as used in
    // the other tests). Each is forbidden in one of two ways: no weekday is allowed, or the hour
    // window runs from 18:00 to 9:00, which the test expects to admit no moment at all, not even
    // 8:00.
    void forbiddenOccurrencesNeverFireAndTheScanEnds_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("daysOff");
        for (int tip = 0; tip < 4; ++tip) {
            QTest::addRow("kind %d, no weekday", tip) << tip << true;
            QTest::addRow("kind %d, hour window inverted", tip) << tip << false;
        }
    }
    void forbiddenOccurrencesNeverFireAndTheScanEnds()
    {
        QFETCH(int, tip);
        QFETCH(bool, daysOff);
        PlannerFixture f(at(5, 8, 0));
        // This is a minute repeat with value 14, due at the very moment of the fixture's clock, so
        // the first scan already meets it.
        PlannerEvent e = PlannerFixture::repeating(PlannerFixture::event(tip, at(5, 8, 0), "/bin/true"), 0, 14);
        if (daysOff)
            e.days.fill(false);
        else {
            e.repeatHourStart = QTime(18, 0);
            e.repeatHourEnd = QTime(9, 0);
        }
        const int id = f.add(e);
        // A day of scans, one every half hour of fake time; after each the event is not behind the present.
        for (int i = 0; i < 48; ++i) {
            f.scheduler.scan();
            const auto moved = f.find(id);
            QVERIFY(moved.has_value());
            // ">=" also accepts an event moved exactly onto the present. What is ruled out is an
            // event left behind the clock, or a scan that never returns.
            QVERIFY(QDateTime(moved->data, moved->time) >= f.fakes.clock.localNow());
            f.fakes.clock.advanceSecs(1800);
        }
        QCOMPARE(f.reminder.shows, 0);
        QVERIFY(f.fakes.notifier.balloons.isEmpty());
        QVERIFY(f.fakes.shell.opened.isEmpty());
        QVERIFY(f.fakes.speech.calls.isEmpty());
        // None of the side effects a kind can have is allowed: no window, balloon, shell launch,
        // voice, countdown, power-off or suspend.
        QVERIFY(!f.countdown.isCounting());
        QCOMPARE(f.fakes.power.powerOffs + f.fakes.power.suspends, 0);
    }

    // Two one-off reminders are already due, at 10:00 and 11:00. The earlier one shows first. A
    // second scan while it is open neither replaces it nor shows it again. Closing it deletes the
    // one-off, and only then does the next scan show the 11:00 reminder.
    void openReminderHoldsOtherRemindersBack()
    {
        PlannerFixture f(at(5, 12, 0));
        const int first = f.add(PlannerFixture::event(0, at(5, 10, 0), "Первое"));
        const int second = f.add(PlannerFixture::event(0, at(5, 11, 0), "Второе"));
        f.scheduler.scan();
        QCOMPARE(f.reminder.id, first);
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 1);
        QCOMPARE(f.reminder.id, first);
        QCOMPARE(f.reminder.message, QStringLiteral("Первое"));
        f.scheduler.closeReminder(first);
        f.reminder.open = false;
        QVERIFY(!f.find(first).has_value());
        f.scheduler.scan();
        QCOMPARE(f.reminder.id, second);
        QCOMPARE(f.reminder.shows, 2);
    }

    // hideReminder() stands for the title-bar close. The occurrence is not completed, so the next
    // scan ten seconds later shows it again, with a second balloon and a second voice call.
    void titleBarCloseBringsTheReminderBackAtTheNextScan()
    {
        PlannerFixture f(at(5, 12, 0));
        f.add(PlannerFixture::event(0, at(5, 10, 0), "Снова"));
        f.scheduler.scan();
        f.hideReminder();
        f.fakes.clock.advanceSecs(10);
        f.scheduler.scan();
        QCOMPARE(f.reminder.shows, 2);
        QCOMPARE(f.fakes.notifier.balloons.size(), 2);
        QCOMPARE(f.fakes.speech.calls.size(), 2);
    }

    void selectedRecordIsSelectedAgainAfterTheScan_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        // Rows: 0 a due one-off launch (deleted by the scan), 1 a future reminder, 2 a future launch.
        QTest::newRow("a record the scan leaves alone") << 2 << 2;
        QTest::newRow("the record the scan deletes gives the first") << 0 << 1;
    }
    void selectedRecordIsSelectedAgainAfterTheScan()
    {
        QFETCH(int, selected);
        QFETCH(int, expected);
        PlannerFixture f(at(5, 12, 0));
        const QList<int> ids = {f.add(PlannerFixture::event(1, at(5, 11, 0), "/usr/bin/xclock")),
                                f.add(PlannerFixture::event(0, at(6, 9, 0), "Завтра")),
                                f.add(PlannerFixture::event(1, at(7, 9, 0), "/usr/bin/xeyes"))};
        // Puts the cursor on the chosen record before the scan. The scan must move the cursor back
        // there when it has finished.
        QVERIFY(f.alarm.locate(ids[selected]));
        f.scheduler.scan();
        QCOMPARE(f.fakes.shell.opened, QStringList{QStringLiteral("/usr/bin/xclock")});
        // When the chosen record was the launch that the scan deleted, the cursor lands on the
        // first remaining record, which is the reminder added second.
        QCOMPARE(f.currentId(), ids[expected]);
        QVERIFY(!f.alarm.controlsDisabled());
        QVERIFY(!f.scheduler.isScanning());
    }

    // With nothing due, the scan must not move the cursor even temporarily: afterScroll is never
    // emitted. The cursor stays on the record that add() left it on, which is the last one added.
    void quietScanLeavesTheCursorAlone()
    {
        PlannerFixture f(at(5, 12, 0));
        f.add(PlannerFixture::event(0, at(6, 9, 0), "Завтра"));
        const int selected = f.add(PlannerFixture::event(0, at(7, 9, 0), "Послезавтра"));
        QSignalSpy scrolls(&f.alarm, &DataSet::afterScroll);
        f.scheduler.scan();
        QCOMPARE(scrolls.size(), 0);
        QCOMPARE(f.currentId(), selected);
    }

    // The due launch at 11:59 is deleted. The launch at 12:00:30, 30 seconds ahead, must keep its
    // moment, and so must the reminder at 12:01, even though deleting a record brings the next one
    // under the cursor. Two records remain.
    void deletedLaunchDoesNotMakeItsNeighbourDue()
    {
        PlannerFixture f(at(5, 12, 0));
        f.add(PlannerFixture::event(1, at(5, 11, 59), "/usr/bin/xclock"));
        const int neighbour = f.add(PlannerFixture::event(1, at(5, 12, 0, 30), "/usr/bin/xeyes"));
        const int reminder = f.add(PlannerFixture::event(0, at(5, 12, 1), "Позже"));
        f.scheduler.scan();
        QCOMPARE(f.fakes.shell.opened, QStringList{QStringLiteral("/usr/bin/xclock")});
        QCOMPARE(f.momentOf(neighbour), at(5, 12, 0, 30));
        QCOMPARE(f.momentOf(reminder), at(5, 12, 1));
        QCOMPARE(f.reminder.shows, 0);
        QCOMPARE(f.alarm.recordCount(), 2);
    }

    void launchIsAnnouncedOpenedAndCompleted()
    {
        PlannerFixture f(at(5, 12, 0));
        // An hourly launch with value 1, due at 11:00, is scanned at 12:00. Completing it moves it
        // to 13:00.
        const int id = f.add(PlannerFixture::repeating(PlannerFixture::event(1, at(5, 11, 0), "/opt/t.sh"), 1, 1));
        f.fakes.shell.accept = false; // a refused launch is completed all the same
        f.scheduler.scan();
        QCOMPARE(f.fakes.shell.opened, QStringList{QStringLiteral("/opt/t.sh")});
        QCOMPARE(f.fakes.notifier.balloons.size(), 1);
        QCOMPARE(f.fakes.notifier.balloons[0].title, QStringLiteral("Запуск приложения"));
        QCOMPARE(f.fakes.notifier.balloons[0].text, QStringLiteral("Производится запланированный запуск приложения"));
        // The balloon was shown and is no longer showing once the scan returns.
        QVERIFY(!f.fakes.notifier.showing);
        // The sound name takes the language passed to the scheduler, "ru" here.
        QCOMPARE(f.fakes.speech.calls[0].soundName, QStringLiteral("appStart-ru"));
        QCOMPARE(f.momentOf(id), at(5, 13, 0));
    }

    // While the table is in Insert state the scan does nothing and leaves the state as it is.
    // After cancel(), the next scan runs the due launch.
    void noScanWhileTheTableIsEdited()
    {
        PlannerFixture f(at(5, 12, 0));
        f.add(PlannerFixture::event(1, at(5, 11, 0), "/usr/bin/xclock"));
        f.alarm.insert();
        f.scheduler.scan();
        QVERIFY(f.fakes.shell.opened.isEmpty());
        QCOMPARE(f.alarm.state(), DataSet::State::Insert);
        f.alarm.cancel();
        f.scheduler.scan();
        QCOMPARE(f.fakes.shell.opened.size(), 1);
    }

    void failingVoiceStillShowsAndIsReportedOncePerOccurrence_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("to the main window") << true;
        QTest::newRow("in an error box") << false;
    }
    void failingVoiceStillShowsAndIsReportedOncePerOccurrence()
    {
        QFETCH(bool, connected);
        PlannerFixture f(at(5, 12, 0));
        f.fakes.speech.fail = true;
        const int id = f.add(PlannerFixture::repeating(PlannerFixture::event(0, at(5, 10, 0), "Голос"), 2, 0));
        QStringList reports;
        if (connected)
            connect(&f.scheduler, &AlarmTimer::speechFailed, this, [&](const QString &text) {
                reports << text;
            });
        // Collects reports from whichever route the row uses: the speechFailed signal, or error
        // boxes when nothing is connected.
        auto reported = [&] {
            if (connected)
                return reports;
            QStringList texts;
            for (const auto &shown : f.fakes.prompts.shown) {
                if (shown.kind == QLatin1String("error") && shown.title == QLatin1String("Veltrane"))
                    texts << shown.text;
            }
            return texts;
        };
        f.scheduler.scan();
        QVERIFY(f.reminder.open);
        // Told when the voice gives up, after the scan.
        QCOMPARE(reported(), QStringList());
        // The failure arrives only after the scan has returned, so the check waits on the event
        // loop.
        QTRY_COMPARE(reported(), QStringList{QStringLiteral("speech failed")});
        QCOMPARE(f.fakes.prompts.shown.size(), connected ? 0 : 1);
        // Hidden by the title bar and shown again: the same occurrence is not reported again.
        for (int i = 0; i < 5; ++i) {
            f.hideReminder();
            f.fakes.clock.advanceSecs(10);
            f.scheduler.scan();
            // Lets any queued failure report be delivered, so a duplicate report would be counted
            // by the check below.
            QTest::qWait(1);
        }
        // The first showing plus five re-showings after hiding make six, yet only one failure is
        // reported.
        QCOMPARE(f.reminder.shows, 6);
        QCOMPARE(reported().size(), 1);
        // The next occurrence is a new one.
        f.scheduler.closeReminder(id);
        f.hideReminder();
        f.fakes.clock.setLocal(at(6, 10, 0, 5));
        f.scheduler.scan();
        QTRY_COMPARE(reported().size(), 2);
        QVERIFY(!f.scheduler.isScanning());
    }

    // A launch and a power-off are both due while every voice call fails. Both must still act.
    // With no receiver connected, each failure appears as one error box, two in all.
    void failingVoiceStillLaunchesAndCountsDown()
    {
        PlannerFixture f(at(5, 12, 0));
        f.fakes.speech.fail = true;
        f.add(PlannerFixture::event(1, at(5, 11, 0), "/usr/bin/xclock"));
        f.add(PlannerFixture::event(2, at(5, 11, 30)));
        f.scheduler.scan();
        QCOMPARE(f.fakes.shell.opened.size(), 1);
        QVERIFY(f.countdown.isCounting());
        QTRY_COMPARE(f.fakes.prompts.shown.size(), 2);
    }

    void scanDoesNotWaitForTheSpeechService()
    {
        // A speech service that answers after a second and a half: the reminder shows, the program starts and
        // the countdown runs before a single recording has arrived; each is spoken once it has.
        PlannerFixture f(at(5, 12, 0));
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // Every request is answered with status 200 and a fixed body, after a delay of 1500 ms.
        server.setHandler([](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::delayed(
                LoopbackHttpServer::reply(200, "OK", QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(400, 0x11)), 1500);
        });
        // With the network fake online, the real voice fetches each recording from the loopback
        // server.
        f.fakes.net.online = true;
        HttpGetClient http;
        RecordingPlayer player;
        Voice voice(&f.fakes.net, &http, &player, f.dir.appDir(), server.url());
        voice.setVoiceLang(QStringLiteral("ru"));
        Services services = f.fakes.services();
        services.speech = &voice;
        // The fixture's own scheduler is stopped so that only the new one, wired to the real
        // voice, acts on the shared table. Its texts, reminder window and countdown are copied
        // over so it behaves the same way.
        f.scheduler.stop();
        AlarmTimer scheduler(&f.alarm, services, f.dir.appDir(), QStringLiteral("ru"));
        scheduler.setTexts(f.scheduler.texts());
        scheduler.setReminder(&f.reminder);
        scheduler.setCountdown(&f.countdown);
        f.add(PlannerFixture::event(0, at(5, 11, 0), QStringLiteral("Позвонить брокеру")));
        f.add(PlannerFixture::event(1, at(5, 11, 10), QStringLiteral("/usr/bin/xclock")));
        f.add(PlannerFixture::event(2, at(5, 11, 20)));

        scheduler.scan();
        QVERIFY(f.reminder.open);
        QCOMPARE(f.fakes.shell.opened, QStringList{QStringLiteral("/usr/bin/xclock")});
        QVERIFY(f.countdown.isCounting());
        // Nothing has been played when scan() returns, so the scan did not wait for any reply.
        QCOMPARE(player.played, QStringList());
        // All three recordings arrive within 15 seconds, one per due event and one request each,
        // and no error is shown.
        QTRY_COMPARE_WITH_TIMEOUT(player.played.size(), 3, 15000);
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(f.fakes.prompts.shown.size(), 0);
    }

    void completingOneOffDeletesItsRecordingRepeatingKeepsIt()
    {
        PlannerFixture f(at(5, 12, 0));
        const int once = f.add(PlannerFixture::event(0, at(5, 10, 0), "Раз"));
        const int daily = f.add(PlannerFixture::repeating(PlannerFixture::event(0, at(5, 11, 0), "Ежедневно"), 2, 0));
        const QString onceFile = QStringLiteral("message%1.mp3").arg(once);
        const QString dailyFile = QStringLiteral("message%1.mp3").arg(daily);
        QVERIFY(f.dir.write(onceFile, "ID3"));
        QVERIFY(f.dir.write(dailyFile, "ID3"));
        // Completing the one-off removes both its record and its message<id>.mp3 file. The daily
        // event keeps its file and moves from 5 March 11:00 to 6 March 11:00.
        f.scheduler.completeEvent(once);
        f.scheduler.completeEvent(daily);
        QVERIFY(!f.find(once).has_value());
        QVERIFY(!f.dir.exists(onceFile));
        QVERIFY(f.dir.exists(dailyFile));
        QCOMPARE(f.momentOf(daily), at(6, 11, 0));
        // An event that is gone is ignored.
        f.scheduler.completeEvent(once);
        f.scheduler.shiftEvent(once, 15, QStringLiteral("min"));
        QCOMPARE(f.alarm.recordCount(), 1);
    }

    // A minute repeat due on 3 March 12:00, completed at 5 March 12:00:30, lands on 12:01, the
    // first minute after the present. This is done in a single post rather than one per skipped
    // minute. A fresh DataSet reading the file sees the new moment.
    void shiftIsOneWriteAndSurvivesReopening()
    {
        PlannerFixture f(at(5, 12, 0, 30));
        const int id = f.add(PlannerFixture::repeating(PlannerFixture::event(0, at(3, 12, 0), "Каждую минуту"), 0, 0));
        QSignalSpy posts(&f.alarm, &DataSet::afterPost);
        f.scheduler.completeEvent(id);
        QCOMPARE(posts.size(), 1);
        DataSet again;
        TableSchemas::openAlarm(again, f.dir.appDir());
        QVERIFY(again.locate(id));
        const PlannerEvent e = AlarmFields::read(again);
        QCOMPARE(QDateTime(e.data, e.time), at(5, 12, 1));
    }

    // A daily power-off due at 23:00 is scanned at 23:00:05. The countdown starts at 60 seconds,
    // and each tick() removes one.
    void repeatingPowerOffMovesBeforeTheComputerGoesOff()
    {
        PlannerFixture f(at(5, 23, 0, 5));
        PlannerEvent e = PlannerFixture::repeating(PlannerFixture::event(2, at(5, 23, 0)), 2, 0);
        const int id = f.add(e);
        QSignalSpy ends(&f.countdown, &PowerCountdown::programEndRequested);
        f.scheduler.scan();
        QVERIFY(f.countdown.isOpen());
        QCOMPARE(f.countdown.caption(), QStringLiteral("Выключение компьютера"));
        QCOMPARE(f.countdown.message(), QStringLiteral("Компьютер будет выключен"));
        QCOMPARE(f.fakes.speech.calls[0].text, QStringLiteral("Внимание! Компьютер будет выключен через одну минуту"));
        QCOMPARE(f.fakes.speech.calls[0].soundName, QStringLiteral("poweroff-ru"));
        f.countdown.tick();
        QCOMPARE(f.countdown.message(), QStringLiteral("Внимание! Компьютер будет выключен через  59 секунд"));
        // After 58 more ticks, 59 in total, the computer is still on. The 60th tick shows 0
        // seconds, powers off once and asks the program to end.
        for (int i = 0; i < 58; ++i)
            f.countdown.tick();
        QCOMPARE(f.fakes.power.powerOffs, 0);
        f.countdown.tick();
        QCOMPARE(f.countdown.message(), QStringLiteral("Внимание! Компьютер будет выключен через  0 секунд"));
        QCOMPARE(f.fakes.power.powerOffs, 1);
        QCOMPARE(ends.size(), 1);
        QVERIFY(!f.countdown.isCounting());
        QVERIFY(!f.countdown.isOpen());
        const auto moved = f.find(id);
        // The record has been moved a day on, and its execute text has been rewritten to carry the
        // new date and time.
        QCOMPARE(QDateTime(moved->data, moved->time), at(6, 23, 0));
        QCOMPARE(moved->execute, QStringLiteral("Выключить компьютер 06.03.2026 в 23:00"));
    }

    // The sleep kind uses the same countdown caption as power-off. After 60 ticks it suspends
    // once, does not ask the program to end, and deletes the one-off record.
    void sleepSuspendsAndTheProgramGoesOn()
    {
        PlannerFixture f(at(5, 12, 0));
        const int id = f.add(PlannerFixture::event(3, at(5, 11, 0)));
        QSignalSpy ends(&f.countdown, &PowerCountdown::programEndRequested);
        f.scheduler.scan();
        QCOMPARE(f.fakes.speech.calls[0].soundName, QStringLiteral("powerSleep-ru"));
        QCOMPARE(f.countdown.caption(), QStringLiteral("Выключение компьютера"));
        for (int i = 0; i < 60; ++i)
            f.countdown.tick();
        QCOMPARE(f.fakes.power.suspends, 1);
        QCOMPARE(f.fakes.power.powerOffs, 0);
        QCOMPARE(ends.size(), 0);
        QVERIFY(!f.find(id).has_value());
    }

    // Two power-offs are due. The first is shown, and the second waits while the window is open.
    // Cancelling completes the first without powering off. The next scan shows the second. Once
    // that window is hidden, the count keeps running even though the table is in Edit state and
    // scans are suspended, and the 60th tick powers off.
    void countdownCancelAndHiddenCount()
    {
        PlannerFixture f(at(5, 12, 0));
        const int first = f.add(PlannerFixture::event(2, at(5, 11, 0)));
        const int second = f.add(PlannerFixture::event(2, at(5, 11, 30)));
        f.scheduler.scan();
        QCOMPARE(f.countdown.eventId(), first);
        // While the window shows, the other power-off waits.
        f.scheduler.scan();
        QCOMPARE(f.countdown.eventId(), first);
        f.countdown.cancel();
        QVERIFY(!f.find(first).has_value());
        QVERIFY(!f.countdown.isCounting());
        QCOMPARE(f.fakes.power.powerOffs, 0);
        // The next one: hidden by the title bar, the count goes on and the action happens.
        f.scheduler.scan();
        QCOMPARE(f.countdown.eventId(), second);
        f.countdown.hiddenByUser();
        f.alarm.edit(); // the user edits meanwhile: no scan can show it again
        f.scheduler.scan();
        for (int i = 0; i < 60; ++i)
            f.countdown.tick();
        QCOMPARE(f.fakes.power.powerOffs, 1);
    }

    // A shift counts from the event's stored moment (10:00), not from the scan at 10:00:04.
    // Fifteen minutes gives 10:15, and one month gives 5 April 10:15. An unrecognised unit,
    // "fortnight", leaves the moment unchanged.
    void snoozeCountsFromTheEventsMoment()
    {
        PlannerFixture f(at(5, 10, 0, 4));
        const int id = f.add(PlannerFixture::event(0, at(5, 10, 0), "Дремать"));
        f.scheduler.scan();
        f.scheduler.shiftEvent(id, 15, QStringLiteral("min"));
        QCOMPARE(f.momentOf(id), at(5, 10, 15));
        f.scheduler.shiftEvent(id, 1, QStringLiteral("month"));
        QCOMPARE(f.momentOf(id), at(5, 10, 15, 0, 4));
        f.scheduler.shiftEvent(id, 1, QStringLiteral("fortnight"));
        QCOMPARE(f.momentOf(id), at(5, 10, 15, 0, 4));
    }
};

// Runs the tests under a QCoreApplication without a GUI. The tests drive the event loop with
// processEvents and the QTRY macros.
QTEST_GUILESS_MAIN(TestAlarmTimer)
#include "tst_AlarmTimer.moc"
