// Merging feed events into the calendar table: local dates and times, impact words, doubles, past days,
// and where a bad event stops the merge.
#include "calendar/CalendarMerge.h"

#include "store/DataSet.h"
#include "store/TableSchemas.h"

#include <QtTest>

namespace {

using Rows = QStringList; // "title|country|yyyy-MM-dd|HH:mm|impact|forecast|previous", in table order

// Builds one feed event with USD, High and fixed forecast and previous values by default. Dates
// are written MM-dd-yyyy and times h:mm with am or pm, as the feed gives them. The brace order
// differs from the parameter order, so it relies on FeedEvent's member order.
FeedEvent ev(const QString &title, const QString &date, const QString &time, const QString &impact = "High",
             const QString &country = "USD", const QString &forecast = "1.0%", const QString &previous = "0.9%")
{
    return FeedEvent{title, country, date, time, impact, forecast, previous};
}

// Creates the table in memory without any file. The DataTime index orders rows by date and time,
// newest first, which is the order every expected Rows list follows.
void openInMemory(DataSet &econom)
{
    TableSchemas::defineEconom(econom);
    econom.createDataSet();
    econom.setIndexName(QStringLiteral("DataTime"));
}

void addRow(DataSet &econom, const QString &row)
{
    // f[0] to f[4] require at least five fields. f.value(5) and f.value(6) yield empty strings
    // when forecast or previous are left out.
    const QStringList f = row.split(QLatin1Char('|'));
    econom.insert();
    econom.fieldByName(QStringLiteral("title")).setValue(f[0]);
    econom.fieldByName(QStringLiteral("country")).setValue(f[1]);
    econom.fieldByName(QStringLiteral("date")).setValue(QDate::fromString(f[2], Qt::ISODate));
    econom.fieldByName(QStringLiteral("time")).setValue(QTime::fromString(f[3], QStringLiteral("HH:mm")));
    econom.fieldByName(QStringLiteral("impact")).setValue(f[4]);
    econom.fieldByName(QStringLiteral("forecast")).setValue(f.value(5));
    econom.fieldByName(QStringLiteral("previous")).setValue(f.value(6));
    econom.post();
}

// Dates and times are written in the same formats addRow parses, so a row written by addRow reads
// back as the same text.
Rows rows(DataSet &econom)
{
    Rows out;
    for (int r = 0; r < econom.rowCount(); ++r) {
        QStringList f;
        for (int c = 0; c < econom.fieldCount(); ++c) {
            const QVariant v = econom.valueAt(r, c);
            if (v.typeId() == QMetaType::QDate)
                f << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QTime)
                f << v.toTime().toString(QStringLiteral("HH:mm"));
            else
                f << v.toString();
        }
        // Stored order: title, country, date, time, forecast, previous, impact.
        out << QStringList{f[0], f[1], f[2], f[3], f[6], f[4], f[5]}.join(QLatin1Char('|'));
    }
    return out;
}

// Exactly 51 characters long, one more than the 50 kept in the title field.
const QString k51 = QStringLiteral("Fifty-one characters of a title that goes on and on");
const QString k50 = k51.left(50);

} // namespace

class TestCalendarMerge : public QObject
{
    Q_OBJECT
private slots:
    // runs is how many times merge is called on the same feed. stopped says whether the last merge
    // named an event that stopped it.
    void merge_data()
    {
        QTest::addColumn<Rows>("before");
        QTest::addColumn<FeedEvents>("feed");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("runs");
        QTest::addColumn<Rows>("after");
        QTest::addColumn<bool>("stopped");

        const QDate jan14(2010, 1, 14);
        const Rows pastRow{QStringLiteral("Old|EUR|2010-01-13|09:00|Низкий|1|2")};
        // The filler sits at 1:00am on 2010-01-20, after today in every row, so its stored time
        // shows the offset. At +3 it is 04:00, at +2 03:00, at 0 01:00, and at -5 it is 20:00 on
        // the 19th.
        const FeedEvent filler = ev("Filler", "01-20-2010", "1:00am");
        const QString fillerRow = QStringLiteral("Filler|USD|2010-01-20|%1|Высокий|1.0%|0.9%");

        // A feed with a single event neither adds the event nor removes the past row.
        QTest::newRow("one event only: nothing, no clean-up")
            << pastRow << FeedEvents{ev("A", "01-15-2010", "10:00pm")} << 3 << jan14 << 1 << pastRow << false;
        // 10:00pm plus 3 hours is 01:00 on the 16th. The past row dated the 13th is before today,
        // the 14th, so it is removed.
        QTest::newRow("+3 across midnight, past row removed")
            << pastRow << FeedEvents{ev("A", "01-15-2010", "10:00pm"), filler} << 3 << jan14 << 1
            << Rows{fillerRow.arg("04:00"), "A|USD|2010-01-16|01:00|Высокий|1.0%|0.9%"} << false;
        // 22:00 plus 2 hours is exactly 24:00, stored as 00:00 on the 16th.
        QTest::newRow("+2 lands on the next midnight")
            << Rows{} << FeedEvents{ev("A", "01-15-2010", "10:00pm"), filler} << 2 << jan14 << 1
            << Rows{fillerRow.arg("03:00"), "A|USD|2010-01-16|00:00|Высокий|1.0%|0.9%"} << false;
        // 3:00am minus 5 hours is 22:00 on the 14th. Today is set to January 1 so that the shifted
        // day is not dropped as past.
        QTest::newRow("-5 back to the day before")
            << Rows{} << FeedEvents{ev("A", "01-15-2010", "3:00am"), filler} << -5 << QDate(2010, 1, 1) << 1
            << Rows{"Filler|USD|2010-01-19|20:00|Высокий|1.0%|0.9%", "A|USD|2010-01-14|22:00|Высокий|1.0%|0.9%"}
            << false;
        // 12:00pm is noon and 12:00am is 00:00, not the other way round.
        QTest::newRow("noon and midnight")
            << Rows{} << FeedEvents{ev("Noon", "01-15-2010", "12:00pm"), ev("Midnight", "01-15-2010", "12:00am")} << 0
            << jan14 << 1
            << Rows{"Noon|USD|2010-01-15|12:00|Высокий|1.0%|0.9%", "Midnight|USD|2010-01-15|00:00|Высокий|1.0%|0.9%"}
            << false;
        // CDATA markers left in the time text are stripped before the time is parsed.
        QTest::newRow("CDATA markers left in the time text")
            << Rows{} << FeedEvents{ev("A", "01-15-2010", "<![CDATA[1:05pm]]>"), ev("B", "01-15-2010", "]]>7:45am")}
            << 0 << jan14 << 1
            << Rows{"A|USD|2010-01-15|13:05|Высокий|1.0%|0.9%", "B|USD|2010-01-15|07:45|Высокий|1.0%|0.9%"} << false;
        // The four known words are replaced by the table's own words, and the match is
        // case-sensitive, so "high" stays as it is. Unknown words are kept but cut to 12
        // characters, so "Extraordinarily High" becomes "Extraordinar".
        QTest::newRow("impact words: four known, unknown kept, long cut to 12")
            << Rows{}
            << FeedEvents{ev("L", "01-15-2010", "1:00am", "Low"),
                          ev("M", "01-15-2010", "2:00am", "Medium"),
                          ev("H", "01-15-2010", "3:00am", "High"),
                          ev("D", "01-15-2010", "4:00am", "Holiday"),
                          ev("U", "01-15-2010", "5:00am", "Non-Economic"),
                          ev("C", "01-15-2010", "6:00am", "high"),
                          ev("X", "01-15-2010", "7:00am", "Extraordinarily High")}
            << 0 << jan14 << 1
            << Rows{"X|USD|2010-01-15|07:00|Extraordinar|1.0%|0.9%", "C|USD|2010-01-15|06:00|high|1.0%|0.9%",
                    "U|USD|2010-01-15|05:00|Non-Economic|1.0%|0.9%", "D|USD|2010-01-15|04:00|Выходной|1.0%|0.9%",
                    "H|USD|2010-01-15|03:00|Высокий|1.0%|0.9%",      "M|USD|2010-01-15|02:00|Средний|1.0%|0.9%",
                    "L|USD|2010-01-15|01:00|Низкий|1.0%|0.9%"}
            << false;
        // The title is stored cut to k50. The second run must still match the 51-character event
        // to that row, and merge() checks that it inserts nothing.
        QTest::newRow("the same feed twice adds nothing; a 51-character title is recognised")
            << Rows{} << FeedEvents{ev(k51, "01-15-2010", "8:30am"), filler} << 3 << jan14 << 2
            << Rows{fillerRow.arg("04:00"), k50 + "|USD|2010-01-15|11:30|Высокий|1.0%|0.9%"} << false;
        // The row matches on title, country and day. It keeps its 09:00 time, impact, forecast and
        // previous, although the feed says 1:00pm with new values.
        QTest::newRow("a row already there is never updated")
            << Rows{"A|USD|2010-01-15|09:00|Низкий|old|old"}
            << FeedEvents{ev("A", "01-15-2010", "1:00pm", "High", "USD", "new", "new"), filler} << 0 << jan14 << 1
            << Rows{fillerRow.arg("01:00"), "A|USD|2010-01-15|09:00|Низкий|old|old"} << false;
        // The match key includes country and day, and titles compare case-sensitively, so "a" is a
        // row of its own.
        QTest::newRow("same title, another country or day: new rows; case counts")
            << Rows{"A|USD|2010-01-15|09:00|Высокий|1.0%|0.9%"}
            << FeedEvents{ev("A", "01-15-2010", "9:00am", "High", "EUR"), ev("A", "01-16-2010", "9:00am"),
                          ev("a", "01-15-2010", "9:00am")}
            << 0 << jan14 << 1
            << Rows{"A|USD|2010-01-16|09:00|Высокий|1.0%|0.9%", "A|USD|2010-01-15|09:00|Высокий|1.0%|0.9%",
                    "a|USD|2010-01-15|09:00|Высокий|1.0%|0.9%", "A|EUR|2010-01-15|09:00|Высокий|1.0%|0.9%"}
            << false;
        // The stored country is cut to three characters: comparing the uncut one would add the event again
        // at every start.
        QTest::newRow("a long country is recognised as stored")
            << Rows{} << FeedEvents{ev("A", "01-15-2010", "9:00am", "High", "EURO"), filler} << 0 << jan14 << 2
            << Rows{fillerRow.arg("01:00"), "A|EUR|2010-01-15|09:00|Высокий|1.0%|0.9%"} << false;
        // Without an am or pm suffix the event stays on its feed date at 00:00, even at -5.
        QTest::newRow("no am or pm: its own day at midnight, offset not applied")
            << Rows{}
            << FeedEvents{ev("All", "01-15-2010", "All Day"), ev("Tent", "01-15-2010", "Tentative"),
                          ev("Empty", "01-15-2010", "")}
            << -5 << jan14 << 1
            << Rows{"Empty|USD|2010-01-15|00:00|Высокий|1.0%|0.9%", "Tent|USD|2010-01-15|00:00|Высокий|1.0%|0.9%",
                    "All|USD|2010-01-15|00:00|Высокий|1.0%|0.9%"}
            << false;
        // The ISO-form date does not fit MM-dd-yyyy. The events after it are stored and the past
        // row is removed, but stopped is set.
        QTest::newRow("malformed date in the first event: the rest imported")
            << pastRow << FeedEvents{ev("Bad", "2010-01-15", "8:30am"), ev("B", "01-15-2010", "9:00am"), filler} << 0
            << jan14 << 1 << Rows{fillerRow.arg("01:00"), "B|USD|2010-01-15|09:00|Высокий|1.0%|0.9%"} << true;
        // Only the events that follow the bad one in feed order are stored; the bad one and the
        // ones before it are not.
        QTest::newRow("bad time in the middle: later events kept, earlier ones not")
            << Rows{}
            << FeedEvents{ev("Early", "01-15-2010", "8:00am"), ev("Bad", "01-15-2010", "13:00pm"),
                          ev("Late", "01-15-2010", "9:00pm")}
            << 0 << jan14 << 1 << Rows{"Late|USD|2010-01-15|21:00|Высокий|1.0%|0.9%"} << true;
        // When the last event is bad nothing is stored, and the past row stays.
        QTest::newRow("bad last event: nothing handled, past rows stay")
            << pastRow << FeedEvents{filler, ev("Bad", "13-45-2010", "9:00am")} << 0 << jan14 << 1 << pastRow << true;
        // February 30 parses as no valid date and stops the merge the same way a malformed date
        // does.
        QTest::newRow("an impossible day stops")
            << Rows{} << FeedEvents{ev("A", "02-30-2010", "9:00am"), ev("B", "01-15-2010", "9:00am")} << 0 << jan14 << 1
            << Rows{"B|USD|2010-01-15|09:00|Высокий|1.0%|0.9%"} << true;
        // The 10th is before today, the 14th, so that event is skipped.
        QTest::newRow("events dated before today are not stored")
            << Rows{} << FeedEvents{ev("Past", "01-10-2010", "9:00am"), filler} << 0 << jan14 << 1
            << Rows{fillerRow.arg("01:00")} << false;
    }
    void merge()
    {
        QFETCH(Rows, before);
        QFETCH(FeedEvents, feed);
        QFETCH(int, offset);
        QFETCH(QDate, today);
        QFETCH(int, runs);
        QFETCH(Rows, after);
        QFETCH(bool, stopped);

        DataSet econom;
        openInMemory(econom);
        for (const QString &row : before)
            addRow(econom, row);
        int inserted = 0;
        CalendarMerge::Outcome outcome;
        for (int i = 0; i < runs; ++i) {
            // A fixed-offset zone and the earlier whole-hour offset get the same hours here, so no
            // daylight-saving change can move any time.
            outcome = CalendarMerge::merge(econom, feed, {QTimeZone(offset * 3600), offset}, today);
            inserted += outcome.inserted;
        }
        QCOMPARE(rows(econom), after);
        QCOMPARE(!outcome.stoppedBy.isEmpty(), stopped);
        // The merge must leave the table's controls enabled, also when an event stopped it.
        QVERIFY(!econom.controlsDisabled());
        if (runs > 1)
            QCOMPARE(outcome.inserted, 0);
        else
            QCOMPARE(inserted, int(after.size() - before.size() + outcome.removed));
    }

    // The user's zone at the event's own instant: the weeks around each clock change, an event on each side of
    // it, half-hour and 45-minute zones, and events that cross local midnight.
    void localTimes_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("utc");   // "yyyy-MM-dd HH:mm" as the feed gives it
        QTest::addColumn<QString>("local"); // "yyyy-MM-dd HH:mm" as the table stores it

        // Each case holds a row name, an IANA zone, a UTC feed time and the expected local time.
        // In New York, 06:59 UTC is 01:59 at -5 and 07:00 UTC is 03:00 at -4, so local 02:xx never
        // occurs. At fall-back, 05:30 and 06:30 UTC both give 01:30.
        const QList<std::array<const char *, 4>> cases{{
            {"New York, the day before spring-forward", "America/New_York", "2026-03-07 12:30", "2026-03-07 07:30"},
            {"New York, last minute of standard time", "America/New_York", "2026-03-08 06:59", "2026-03-08 01:59"},
            {"New York, first minute of summer time", "America/New_York", "2026-03-08 07:00", "2026-03-08 03:00"},
            {"New York, the day after spring-forward", "America/New_York", "2026-03-09 12:30", "2026-03-09 08:30"},
            {"New York, summer, over local midnight", "America/New_York", "2026-07-10 03:00", "2026-07-09 23:00"},
            {"New York, fall-back, first 1:30", "America/New_York", "2026-11-01 05:30", "2026-11-01 01:30"},
            {"New York, fall-back, second 1:30", "America/New_York", "2026-11-01 06:30", "2026-11-01 01:30"},
            {"New York, the day after fall-back", "America/New_York", "2026-11-02 12:30", "2026-11-02 07:30"},
            {"London, before spring-forward", "Europe/London", "2026-03-29 00:30", "2026-03-29 00:30"},
            {"London, after spring-forward", "Europe/London", "2026-03-29 01:30", "2026-03-29 02:30"},
            {"London, summer", "Europe/London", "2026-07-15 12:30", "2026-07-15 13:30"},
            {"London, before fall-back", "Europe/London", "2026-10-25 00:30", "2026-10-25 01:30"},
            {"London, after fall-back", "Europe/London", "2026-10-25 01:30", "2026-10-25 01:30"},
            {"London, winter", "Europe/London", "2026-12-14 23:30", "2026-12-14 23:30"},
            {"Sydney, southern summer, next day", "Australia/Sydney", "2026-01-14 22:00", "2026-01-15 09:00"},
            {"Sydney, before fall-back", "Australia/Sydney", "2026-04-04 15:30", "2026-04-05 02:30"},
            {"Sydney, after fall-back", "Australia/Sydney", "2026-04-04 16:30", "2026-04-05 02:30"},
            {"Sydney, southern winter", "Australia/Sydney", "2026-07-14 22:00", "2026-07-15 08:00"},
            {"Sydney, before spring-forward", "Australia/Sydney", "2026-10-03 15:30", "2026-10-04 01:30"},
            {"Sydney, after spring-forward", "Australia/Sydney", "2026-10-03 16:30", "2026-10-04 03:30"},
            {"Kolkata, half hour", "Asia/Kolkata", "2026-07-15 12:30", "2026-07-15 18:00"},
            {"Kolkata, over midnight", "Asia/Kolkata", "2026-01-15 20:00", "2026-01-16 01:30"},
            {"Kathmandu, 45 minutes", "Asia/Kathmandu", "2026-07-15 12:30", "2026-07-15 18:15"},
            {"Kathmandu, over midnight", "Asia/Kathmandu", "2026-07-15 18:30", "2026-07-16 00:15"},
            {"Moscow, summer, over midnight", "Europe/Moscow", "2026-07-15 22:00", "2026-07-16 01:00"},
            {"Moscow, winter", "Europe/Moscow", "2026-01-15 12:30", "2026-01-15 15:30"},
            {"UTC", "UTC", "2026-07-15 12:30", "2026-07-15 12:30"},
        }};
        for (const auto &c : cases)
            QTest::newRow(c[0]) << QString::fromLatin1(c[1]) << QString::fromLatin1(c[2]) << QString::fromLatin1(c[3]);
    }
    void localTimes()
    {
        QFETCH(QString, zone);
        QFETCH(QString, utc);
        QFETCH(QString, local);
        const QTimeZone tz(zone.toLatin1());
        // The test fails with the zone name when the system's zone data lacks it.
        QVERIFY2(tz.isValid(), qPrintable(zone + " is not in the system's zone database"));
        // Only the date and time parts of the parsed value are passed on.
        const QDateTime u = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm"));
        // The flag marks that the feed gave a clock time, so the zone's offset at that instant
        // applies.
        const auto moment = CalendarMerge::localMoment(u.date(), {u.time(), true}, tz);
        QCOMPARE(QDateTime(moment.date, moment.time).toString(QStringLiteral("yyyy-MM-dd HH:mm")), local);
        // A feed day without a clock time stays on its own date at midnight, whatever the zone.
        const auto allDay = CalendarMerge::localMoment(u.date(), {QTime(0, 0), false}, tz);
        QCOMPARE(allDay.date, u.date());
        QCOMPARE(allDay.time, QTime(0, 0));
    }

    // Rows that earlier versions stored at the whole-hour standard offset are set right by the next import of
    // the same week, not listed twice; other rows keep the rule that a row already there is left alone.
    void earlierRowsSetRight_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("earlierOffset");
        QTest::addColumn<Rows>("before");
        QTest::addColumn<FeedEvents>("feed");
        QTest::addColumn<Rows>("after");
        QTest::addColumn<int>("corrected");

        // An all-day event stored at midnight is the only insert in every case, so first.inserted
        // is 1.
        const FeedEvent filler = ev("F", "07-20-2026", "All Day");
        const QString fillerRow = "F|USD|2026-07-20|00:00|Высокий|1.0%|0.9%";
        // 12:30 UTC in New York summer is 08:30 at -4, but the earlier rule stored 07:30 at -5.
        // Only the time moves; the old forecast and previous stay.
        QTest::newRow("New York summer: 7:30 becomes 8:30")
            << "America/New_York" << -5 << Rows{"A|USD|2026-07-09|07:30|Высокий|old|old"}
            << FeedEvents{ev("A", "07-09-2026", "12:30pm"), filler}
            << Rows{fillerRow, "A|USD|2026-07-09|08:30|Высокий|old|old"} << 1;
        // 04:30 UTC on July 10 was stored at -5 as 23:30 on the 9th. At -4 it is 00:30 on the
        // 10th, so the date changes too.
        QTest::newRow("New York summer: moved over midnight to the next day")
            << "America/New_York" << -5 << Rows{"A|USD|2026-07-09|23:30|Высокий|1.0%|0.9%"}
            << FeedEvents{ev("A", "07-10-2026", "4:30am"), filler}
            << Rows{fillerRow, "A|USD|2026-07-10|00:30|Высокий|1.0%|0.9%"} << 1;
        // Kolkata is +5:30. The earlier rule gave 12:30 + 5 = 17:30, and the right time is 18:00.
        QTest::newRow("Kolkata: the lost half hour comes back")
            << "Asia/Kolkata" << 5 << Rows{"A|INR|2026-07-09|17:30|Высокий|1.0%|0.9%"}
            << FeedEvents{ev("A", "07-09-2026", "12:30pm", "High", "INR"), filler}
            << Rows{fillerRow, "A|INR|2026-07-09|18:00|Высокий|1.0%|0.9%"} << 1;
        // 09:00 matches neither 07:30 nor 08:30, so the row is kept as it is and no second A row
        // is added.
        QTest::newRow("a row at another time on the right day stays as it is")
            << "America/New_York" << -5 << Rows{"A|USD|2026-07-09|09:00|Высокий|1.0%|0.9%"}
            << FeedEvents{ev("A", "07-09-2026", "12:30pm"), filler}
            << Rows{fillerRow, "A|USD|2026-07-09|09:00|Высокий|1.0%|0.9%"} << 0;
        // In December New York is at -5, so both rules give 07:30.
        QTest::newRow("New York winter: both rules agree, nothing to set right")
            << "America/New_York" << -5 << Rows{"A|USD|2026-12-09|07:30|Высокий|1.0%|0.9%"}
            << FeedEvents{ev("A", "12-09-2026", "12:30pm"), ev("F", "12-20-2026", "All Day")}
            << Rows{"F|USD|2026-12-20|00:00|Высокий|1.0%|0.9%", "A|USD|2026-12-09|07:30|Высокий|1.0%|0.9%"} << 0;
    }
    void earlierRowsSetRight()
    {
        QFETCH(QString, zone);
        QFETCH(int, earlierOffset);
        QFETCH(Rows, before);
        QFETCH(FeedEvents, feed);
        QFETCH(Rows, after);
        QFETCH(int, corrected);

        DataSet econom;
        openInMemory(econom);
        for (const QString &row : before)
            addRow(econom, row);
        const CalendarMerge::LocalTimes times{QTimeZone(zone.toLatin1()), earlierOffset};
        // Today, July 1 2026, comes before every event in these rows, so none is skipped as past.
        const auto first = CalendarMerge::merge(econom, feed, times, QDate(2026, 7, 1));
        QCOMPARE(first.corrected, corrected);
        QCOMPARE(first.inserted, 1); // the filler alone
        QCOMPARE(rows(econom), after);
        // A second import of the same week finds everything in place.
        const auto second = CalendarMerge::merge(econom, feed, times, QDate(2026, 7, 1));
        QCOMPARE(second.corrected + second.inserted, 0);
        QCOMPARE(rows(econom), after);
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        // feedTime needs h:mm with a lower-case am or pm suffix; other text without a suffix
        // counts as no clock time.
        QTest::addColumn<QString>("expected"); // "HH:mm", "none" (no am/pm: midnight), "bad"

        QTest::newRow("8:30am") << "8:30am"
                                << "08:30";
        QTest::newRow("1:00pm") << "1:00pm"
                                << "13:00";
        QTest::newRow("12:30pm") << "12:30pm"
                                 << "12:30";
        QTest::newRow("12:15am") << "12:15am"
                                 << "00:15";
        QTest::newRow("11:59pm") << "11:59pm"
                                 << "23:59";
        QTest::newRow("All Day") << "All Day"
                                 << "none";
        QTest::newRow("Tentative") << "Tentative"
                                   << "none";
        // An upper-case suffix is not recognised, so this gives no clock time rather than a
        // failure.
        QTest::newRow("upper-case PM is no suffix") << "1:00PM"
                                                    << "none";
        QTest::newRow("Day 1") << "Day 1"
                               << "none";
        // Text that ends in am or pm but whose rest is not a valid time fails. Here "1:00am" is
        // left before "pm".
        QTest::newRow("am and pm") << "1:00ampm"
                                   << "bad";
        // An hour above 12, a minute of 60 or more, or a single-digit minute all fail.
        QTest::newRow("hour 13") << "13:00pm"
                                 << "bad";
        QTest::newRow("minute 60") << "1:60am"
                                   << "bad";
        QTest::newRow("one-digit minute") << "1:5am"
                                          << "bad";
        // Words before the suffix are not a time, so this fails instead of meaning no clock time.
        QTest::newRow("words with am") << "Tentative am"
                                       << "bad";
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A false result means the text is bad. Otherwise hasClock tells whether a clock time was
        // given, and time is 00:00 when it was not.
        const auto t = CalendarMerge::feedTime(text);
        if (expected == QLatin1String("bad")) {
            QVERIFY(!t);
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->hasClock, expected != QLatin1String("none"));
        QCOMPARE(t->time.toString(QStringLiteral("HH:mm")), t->hasClock ? expected : QStringLiteral("00:00"));
    }
};

// No GUI is needed; merge and feedTime are called directly.
QTEST_GUILESS_MAIN(TestCalendarMerge)
#include "test_calendar_merge.moc"
