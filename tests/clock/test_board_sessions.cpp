// The session board's arithmetic: local intervals of each centre, the open test and the offset rule.
#include "clock/SessionBoard.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// Finds a centre by a linear search of SessionBoard::centres() with qstrcmp. An unknown key ends
// the whole run through qFatal rather than failing one row.
const SessionCentre &centre(const char *key)
{
    for (const auto &c : SessionBoard::centres())
        if (qstrcmp(c.key, key) == 0)
            return c;
    qFatal("no centre %s", key);
}

// C++ % truncates toward zero, so -60 % 1440 is -60; adding d and taking % again brings it into
// [0, d), e.g. -60 gives 1380.
int positiveModulo(int v, int d)
{
    return ((v % d) + d) % d;
}

} // namespace

// Exercises SessionBoard's pure functions: local session parts for whole-hour offsets, the
// half-open open test, truncation of offsets to hours, the name table, and sessions in real time
// zones.
class TestBoardSessions : public QObject
{
    Q_OBJECT
private slots:
    void localIntervals_data();
    void localIntervals();
    void openTest_data();
    void openTest();
    void everyOffsetCoversExactlyTheTradingHours();
    void offsetHours_data();
    void offsetHours();
    void namesFollowTheTableOrder();
    void sessionsFollowEveryZonesClock_data();
    void sessionsFollowEveryZonesClock();
};

// All values are minutes since local midnight. The first part is [firstStart, firstEnd); when
// twoParts is set, a second part [0, secondEnd) carries the session past midnight.
void TestBoardSessions::localIntervals_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("firstStart");
    QTest::addColumn<int>("firstEnd");
    QTest::addColumn<bool>("twoParts");
    QTest::addColumn<int>("secondEnd");

    // A close that lands on local midnight counts as 24:00, an opening there as 0:00.
    QTest::newRow("+3 Wellington opens at 24:00 -> 0") << 3 << "Wellington" << 0 << 480 << false << 0;
    QTest::newRow("+3 Sydney") << 3 << "Sydney" << 60 << 540 << false << 0;
    QTest::newRow("+3 New York") << 3 << "NewYork" << 900 << 1380 << false << 0;
    // 1080..1440 and then 0..120 is 18:00 to 02:00 local: eight hours split at midnight.
    QTest::newRow("+3 Los Angeles over midnight") << 3 << "LosAngeles" << 1080 << 1440 << true << 120;
    QTest::newRow("-5 Wellington closes at 0 -> 24") << -5 << "Wellington" << 960 << 1440 << false << 0;
    QTest::newRow("-5 Tokyo over midnight") << -5 << "Tokyo" << 1140 << 1440 << true << 180;
    QTest::newRow("-6 Sydney closes at 0 -> 24") << -6 << "Sydney" << 960 << 1440 << false << 0;
    // At offset 0 Wellington runs from 21:00 to 05:00, giving 1260..1440 and 0..300.
    QTest::newRow("0 Wellington over midnight") << 0 << "Wellington" << 1260 << 1440 << true << 300;
    QTest::newRow("0 Shanghai opens at 1:30") << 0 << "Shanghai" << 90 << 420 << false << 0;
    QTest::newRow("0 Moscow closes at 13:30") << 0 << "Moscow" << 300 << 810 << false << 0;
    QTest::newRow("0 Riyadh closes at 12:30") << 0 << "Riyadh" << 480 << 750 << false << 0;
    QTest::newRow("+10 Shanghai") << 10 << "Shanghai" << 690 << 1020 << false << 0;
    QTest::newRow("+14 Wellington") << 14 << "Wellington" << 660 << 1140 << false << 0;
    // Los Angeles opens at 15:00 at offset 0, as the +3 row's 18:00 shows. At +14 both ends land
    // past 24 (29:00 and 37:00), and moving back a day gives 5:00 to 13:00, one part.
    QTest::newRow("+14 Los Angeles both ends past 24") << 14 << "LosAngeles" << 300 << 780 << false << 0;
    // Tokyo opens at 0:00 at offset 0. At -12 it runs from -12:00 to -4:00, both below 0, which
    // wraps to 12:00 to 20:00, i.e. 720..1200.
    QTest::newRow("-12 Tokyo both ends below 0") << -12 << "Tokyo" << 720 << 1200 << false << 0;
    QTest::newRow("-12 Wellington") << -12 << "Wellington" << 540 << 1020 << false << 0;
    // Moscow's 5:00 to 13:30 at offset 0 becomes -7:00 to 1:30 at -12: 17:00 to midnight, then 0
    // to 90 minutes.
    QTest::newRow("-12 Moscow with minutes") << -12 << "Moscow" << 1020 << 1440 << true << 90;
}

void TestBoardSessions::localIntervals()
{
    QFETCH(int, offset);
    QFETCH(QString, key);
    QFETCH(int, firstStart);
    QFETCH(int, firstEnd);
    QFETCH(bool, twoParts);
    QFETCH(int, secondEnd);

    // The offset column is in hours; localSession receives it multiplied by 60, in minutes.
    const LocalSession s = SessionBoard::localSession(centre(key.toLatin1().constData()), offset * 60);
    QCOMPARE(s.first, (SessionInterval{firstStart, firstEnd}));
    QCOMPARE(s.twoParts, twoParts);
    // The second part always starts at 0, so only its end is a column.
    if (twoParts)
        QCOMPARE(s.second, (SessionInterval{0, secondEnd}));
}

// Intervals are half-open: the start minute is open and the end minute closed. Frankfurkt at
// offset 0 is 300..780, i.e. 5:00 to 13:00.
void TestBoardSessions::openTest_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("open");

    QTest::newRow("start minute is open") << 0 << "Frankfurkt" << 300 << true;
    QTest::newRow("minute before start") << 0 << "Frankfurkt" << 299 << false;
    QTest::newRow("last minute") << 0 << "Frankfurkt" << 779 << true;
    QTest::newRow("end minute is closed") << 0 << "Frankfurkt" << 780 << false;
    QTest::newRow("half-hour close, before") << 0 << "Moscow" << 809 << true;
    QTest::newRow("half-hour close, at") << 0 << "Moscow" << 810 << false;
    QTest::newRow("half-hour open, before") << 0 << "Shanghai" << 89 << false;
    QTest::newRow("half-hour open, at") << 0 << "Shanghai" << 90 << true;
    QTest::newRow("evening part start") << 0 << "Wellington" << 1260 << true;
    QTest::newRow("before evening part") << 0 << "Wellington" << 1259 << false;
    QTest::newRow("23:59 in evening part") << 0 << "Wellington" << 1439 << true;
    QTest::newRow("midnight in morning part") << 0 << "Wellington" << 0 << true;
    QTest::newRow("morning part end") << 0 << "Wellington" << 300 << false;
    // At -5 Wellington is [960, 1440): 23:59 is open, while minute 0 belongs to no part because
    // the close was counted as 24:00.
    QTest::newRow("close at 24:00, 23:59 open") << -5 << "Wellington" << 1439 << true;
    QTest::newRow("close at 24:00, midnight closed") << -5 << "Wellington" << 0 << false;
}

void TestBoardSessions::openTest()
{
    QFETCH(int, offset);
    QFETCH(QString, key);
    QFETCH(int, minute);
    QFETCH(bool, open);
    QCOMPARE(SessionBoard::localSession(centre(key.toLatin1().constData()), offset * 60).isOpenAt(minute), open);
}

void TestBoardSessions::everyOffsetCoversExactlyTheTradingHours()
{
    // For every offset a zone can have, each centre's local parts lie inside the day and are open exactly
    // during its trading hours moved by the offset, minute by minute.
    for (int offset = -12; offset <= 14; ++offset) {
        for (const auto &c : SessionBoard::centres()) {
            // The raw open and close minutes may be negative or beyond 1440; only their difference
            // modulo a day is used, as the session's length.
            const int open = (c.openHour + offset) * 60 + c.openExtraMinutes;
            const int close = (c.closeHour + offset) * 60 + c.closeExtraMinutes;
            const int length = positiveModulo(close - open, 1440);
            const LocalSession s = SessionBoard::localSession(c, offset * 60);
            const QByteArray where = QByteArray(c.key) + " at offset " + QByteArray::number(offset);
            // Every first part must be non-empty and lie within [0, 1440].
            QVERIFY2(s.first.startMinute >= 0 && s.first.startMinute < s.first.endMinute && s.first.endMinute <= 1440,
                     where);
            if (s.twoParts) {
                // A split is only allowed at midnight: the first part ends at 1440 and the second
                // starts at 0 and is non-empty.
                QVERIFY2(s.first.endMinute == 1440 && s.second.startMinute == 0 && s.second.endMinute > 0, where);
            }
            for (int m = 0; m < 1440; ++m) {
                // A minute is open when its distance forward from the opening, modulo a day, is
                // below the length. With Wellington at offset 0 (1260, length 480), m = 0 gives
                // 180 (open) and m = 300 gives 480 (closed).
                const bool expected = positiveModulo(m - open, 1440) < length;
                if (s.isOpenAt(m) != expected)
                    QFAIL(where + " minute " + QByteArray::number(m));
            }
        }
    }
}

// utcOffsetHours truncates toward zero: 19800 s is 5.5 h and gives 5, and -12600 s is -3.5 h and
// gives -3, not -4.
void TestBoardSessions::offsetHours_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("hours");
    QTest::newRow("+3") << 3 * 3600 << 3;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-5") << -5 * 3600 << -5;
    QTest::newRow("+5:30 truncates to 5") << 19800 << 5;
    QTest::newRow("+5:45 truncates to 5") << 20700 << 5;
    QTest::newRow("-3:30 truncates toward zero") << -12600 << -3;
    QTest::newRow("-9:30") << -34200 << -9;
    QTest::newRow("+14") << 14 * 3600 << 14;
    QTest::newRow("-12") << -12 * 3600 << -12;
}

void TestBoardSessions::offsetHours()
{
    QFETCH(int, seconds);
    QFETCH(int, hours);
    QCOMPARE(SessionBoard::utcOffsetHours(seconds), hours);
}

void TestBoardSessions::namesFollowTheTableOrder()
{
    // The language room hands names over in this order; the keys are its file's keys.
    const QStringList keys = SessionBoard::nameKeys();
    const QStringList names = SessionBoard::defaultNames();
    QCOMPARE(keys.size(), 16);
    QCOMPARE(names.size(), 16);
    QCOMPARE(keys.first(), QStringLiteral("Wellington"));
    QCOMPARE(names.first(), QStringLiteral("Веллингтон"));
    // The name lists and centres() are compared by the same index here: Moscow's key at index 7
    // matches the centre entry at index 7, which sits on board row 8.
    QCOMPARE(keys.indexOf(QStringLiteral("Moscow")), 7);
    QCOMPARE(SessionBoard::centres()[7].row, 8);
    QCOMPARE(keys.last(), QStringLiteral("Johannesburg"));
    QCOMPARE(names.last(), QStringLiteral("Йоханнесбург"));
}

// A worked case: London is 5:00 to 13:00 UTC in its summer and New York is UTC-4 then, so London
// shows 1:00 to 9:00 there, i.e. 60..540. Kolkata's +5:30 puts Tokyo's 0:00 to 8:00 UTC at
// 330..810.
void TestBoardSessions::sessionsFollowEveryZonesClock_data()
{
    QTest::addColumn<QString>("userZone");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "start end" or "start 1440 0 end" in local minutes

    // A centre keeps its own local hours all year (London 6:00-14:00 London time, Sydney 8:00-16:00 Sydney
    // time), so in UTC it moves with its own daylight saving, on its own dates; the user's offset is the full
    // one the clock shows at that moment, half hours included.
    const QList<std::array<const char *, 5>> cases{{
        {"New York summer: New York 7:00-15:00", "America/New_York", "2026-07-15 12:00", "NewYork", "420 900"},
        {"New York summer: London", "America/New_York", "2026-07-15 12:00", "London", "60 540"},
        {"New York summer: Sydney in its winter", "America/New_York", "2026-07-15 12:00", "Sydney", "1080 1440 0 120"},
        {"New York, US summer before Europe's", "America/New_York", "2026-03-15 12:00", "London", "120 600"},
        {"New York winter: Sydney in its summer", "America/New_York", "2026-03-05 12:00", "Sydney", "960 1440"},
        {"London summer: London 6:00-14:00", "Europe/London", "2026-07-15 12:00", "London", "360 840"},
        {"London winter: London 6:00-14:00", "Europe/London", "2026-12-15 12:00", "London", "360 840"},
        {"London, US summer begun, UK not", "Europe/London", "2026-03-15 12:00", "NewYork", "660 1140"},
        {"London summer: New York", "Europe/London", "2026-07-15 12:00", "NewYork", "720 1200"},
        {"London, UK summer over, US not", "Europe/London", "2026-10-28 12:00", "NewYork", "660 1140"},
        {"Sydney summer: Sydney 8:00-16:00", "Australia/Sydney", "2026-01-15 02:00", "Sydney", "480 960"},
        {"Sydney winter: Sydney 8:00-16:00", "Australia/Sydney", "2026-07-15 02:00", "Sydney", "480 960"},
        {"Sydney winter: London in its summer", "Australia/Sydney", "2026-07-15 02:00", "London", "900 1380"},
        {"Kolkata: Tokyo on the half hour", "Asia/Kolkata", "2026-07-15 12:00", "Tokyo", "330 810"},
        {"Kolkata: London in its summer", "Asia/Kolkata", "2026-07-15 12:00", "London", "630 1110"},
        {"Kathmandu: Moscow with its half hour", "Asia/Kathmandu", "2026-01-15 12:00", "Moscow", "645 1155"},
        {"Moscow summer: Frankfurt", "Europe/Moscow", "2026-07-15 12:00", "Frankfurkt", "420 900"},
        {"UTC October: Wellington in its summer", "UTC", "2026-10-15 12:00", "Wellington", "1200 1440 0 240"},
        {"UTC October: Sydney in its summer", "UTC", "2026-10-15 12:00", "Sydney", "1260 1440 0 300"},
        {"UTC October: Chicago", "UTC", "2026-10-15 12:00", "Chicago", "720 1200"},
        {"UTC October: Los Angeles", "UTC", "2026-10-15 12:00", "LosAngeles", "840 1320"},
        {"UTC November: New York back on standard time", "UTC", "2026-11-05 12:00", "NewYork", "720 1200"},
        {"UTC July: Johannesburg keeps no summer time", "UTC", "2026-07-15 12:00", "Johannesburg", "420 900"},
    }};
    // The first string of each case is the row name; the other four become the columns.
    for (const auto &c : cases)
        QTest::newRow(c[0]) << QString::fromLatin1(c[1]) << QString::fromLatin1(c[2]) << QString::fromLatin1(c[3])
                            << QString::fromLatin1(c[4]);
}

void TestBoardSessions::sessionsFollowEveryZonesClock()
{
    QFETCH(QString, userZone);
    QFETCH(QString, utc);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QTimeZone zone(userZone.toLatin1());
    // A zone id that is missing from the system's database yields an invalid QTimeZone, and that
    // is reported here instead of a wrong comparison later.
    QVERIFY2(zone.isValid(), qPrintable(userZone + " is not in the system's zone database"));
    QDateTime moment = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm"));
    // setTimeZone keeps the parsed date and time and reinterprets them as UTC, so the column's
    // text is the UTC moment.
    moment.setTimeZone(QTimeZone::utc());
    const SessionBoard::Sessions sessions = SessionBoard::sessionsAt(moment, zone);
    int index = 0;
    // sessionsAt returns entries in the order of centres(), so the centre's position picks its
    // entry.
    while (qstrcmp(SessionBoard::centres()[index].key, key.toLatin1().constData()) != 0)
        ++index;
    const LocalSession &s = sessions[index];
    // Builds "start end", or all four numbers for a split session, in the same form as the
    // expected column.
    QStringList parts{QString::number(s.first.startMinute), QString::number(s.first.endMinute)};
    if (s.twoParts)
        parts << QString::number(s.second.startMinute) << QString::number(s.second.endMinute);
    QCOMPARE(parts.join(QLatin1Char(' ')), expected);
}

QTEST_GUILESS_MAIN(TestBoardSessions)
#include "test_board_sessions.moc"
