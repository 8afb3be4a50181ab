/*
 * Turns one feed document's events into rows of the calendar table, walking the events from last
 * to first. For each event feedDate and feedTime read the UTC date and clock, localMoment gives
 * the zone's local moment and wholeHourMoment the moment by the whole-hour offset rule. merge then
 * keeps a row already there, corrects a row stored by the offset rule, or inserts a new one, and
 * after each event deletes every past row. All table work for one event runs inside a
 * ControlsDisabled scope, and the Outcome counters record what was done.
 */
#include "calendar/CalendarMerge.h"

#include "platform/Failure.h"
#include "store/DataSet.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The grid follows the table again however the merge ends.
class ControlsDisabled
{
public:
    // Each event's step holds one of these on the stack, so the destructor turns controls back on
    // during unwinding from a Failure too, and each disable is matched by one enable.
    explicit ControlsDisabled(DataSet &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DataSet &m_ds;
};

// merge calls this for all seven fields before the event loop and outside its try, so a table
// lacking one throws Failure out of merge before any row is touched.
int column(const DataSet &ds, const char *name)
{
    const int c = ds.fieldIndex(QLatin1String(name));
    if (c < 0)
        throw Failure(QStringLiteral("The calendar table has no field ") + QLatin1String(name));
    return c;
}

// A string as the table would store it: cut to the field's width.
QString asStored(const DataSet &ds, int col, const QString &text)
{
    // A size of zero or less is taken as no width limit and the text is kept whole; otherwise the
    // feed text is cut as a stored one was, so the two can be compared.
    const int size = ds.fieldDef(col).size;
    return size > 0 ? text.left(size) : text;
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

} // namespace

std::optional<QDate> CalendarMerge::feedDate(const QString &text)
{
    // Month, day and year are taken at positions 0, 3 and 6 whatever the separators are; a month
    // of 13, or day 31 in a 30-day month, leaves QDate invalid and gives nullopt.
    if (text.size() < 10)
        return std::nullopt;
    const QStringView s(text);
    const QStringView month = s.mid(0, 2), day = s.mid(3, 2), year = s.mid(6, 4);
    if (!allDigits(month) || !allDigits(day) || !allDigits(year))
        return std::nullopt;
    const QDate d(year.toInt(), month.toInt(), day.toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<CalendarMerge::FeedTime> CalendarMerge::feedTime(const QString &text)
{
    QString t = text;
    t.remove(QStringLiteral("<![CDATA["));
    t.remove(QStringLiteral("]]>"));
    // "pm" is looked for first, so a text holding both markers is read as pm; a text with neither
    // is not an error but a clock-less midnight.
    const bool pm = t.contains(QLatin1String("pm"));
    const bool am = !pm && t.contains(QLatin1String("am"));
    if (!pm && !am)
        return FeedTime{QTime(0, 0), false};
    t.remove(pm ? QStringLiteral("pm") : QStringLiteral("am"));
    static const QRegularExpression clock(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = clock.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // Hours 0 to 12 pass: 8:30pm becomes 20:30, 12:00pm stays 12:00, and 12:15am becomes 00:15.
    if (hour > 12 || minute > 59)
        return std::nullopt;
    if (pm && hour != 12)
        hour += 12;
    if (am && hour == 12)
        hour = 0;
    return FeedTime{QTime(hour, minute), true};
}

QString CalendarMerge::impactWord(const QString &feedWord)
{
    if (feedWord == QLatin1String("Low"))
        return QStringLiteral("Низкий");
    if (feedWord == QLatin1String("Medium"))
        return QStringLiteral("Средний");
    if (feedWord == QLatin1String("High"))
        return QStringLiteral("Высокий");
    if (feedWord == QLatin1String("Holiday"))
        return QStringLiteral("Выходной");
    return feedWord;
}

CalendarMerge::LocalMoment CalendarMerge::localMoment(const QDate &utcDate, const FeedTime &utcTime,
                                                      const QTimeZone &zone)
{
    if (!utcTime.hasClock)
        return {utcDate, utcTime.time};
    // The zone's own rules at the event's instant: daylight saving and half-hour zones included.
    const QDateTime local = QDateTime(utcDate, utcTime.time, QTimeZone::utc()).toTimeZone(zone);
    return {local.date(), local.time()};
}

CalendarMerge::LocalMoment CalendarMerge::wholeHourMoment(const QDate &utcDate, const FeedTime &utcTime,
                                                          int offsetHours)
{
    if (!utcTime.hasClock)
        return {utcDate, utcTime.time};
    // Whole minutes of the day, moved by the offset; the date follows across midnight either way.
    const int minutes = utcTime.time.hour() * 60 + utcTime.time.minute() + offsetHours * 60;
    // Floor division, so negative minutes land on the previous day: 22:30 with offset +3 gives
    // 1530 minutes, one day on at 01:30; 01:00 with offset -5 gives -240, so days is -1 and the
    // time is 20:00 of the day before.
    const int days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const int inDay = minutes - days * 1440;
    return {utcDate.addDays(days), QTime(inDay / 60, inDay % 60)};
}

CalendarMerge::Outcome CalendarMerge::merge(DataSet &econom, const FeedEvents &events, const LocalTimes &times,
                                            const QDate &today)
{
    Outcome out;
    // One event or none returns all-zero counts with an empty stoppedBy, so the caller sees
    // neither a change nor a stop.
    if (events.size() < 2)
        return out;

    const int cTitle = column(econom, "title");
    const int cCountry = column(econom, "country");
    const int cDate = column(econom, "date");
    const int cTime = column(econom, "time");
    const int cForecast = column(econom, "forecast");
    const int cPrevious = column(econom, "previous");
    const int cImpact = column(econom, "impact");

    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const FeedEvent &e = events.at(i);
        const std::optional<QDate> utcDate = feedDate(e.date);
        // The break skips ++out.handled, so handled counts only the events finished before the
        // stop.
        if (!utcDate) {
            out.stoppedBy = QStringLiteral("unreadable date \"%1\" of event %2").arg(e.date.left(40)).arg(i + 1);
            break;
        }
        const std::optional<FeedTime> utcTime = feedTime(e.time);
        if (!utcTime) {
            out.stoppedBy = QStringLiteral("unreadable time \"%1\" of event %2").arg(e.time.left(40)).arg(i + 1);
            break;
        }
        const LocalMoment local = localMoment(*utcDate, *utcTime, times.zone);
        const LocalMoment earlier = wholeHourMoment(*utcDate, *utcTime, times.earlierOffsetHours);

        try {
            ControlsDisabled suspended(econom);
            const QString title = asStored(econom, cTitle, e.title);
            const QString country = asStored(econom, cCountry, e.country);
            auto sameEvent = [&](int r, const QDate &date) {
                return econom.valueAt(r, cDate).toDate() == date && econom.valueAt(r, cTitle).toString() == title
                       && econom.valueAt(r, cCountry).toString() == country;
            };
            const int rows = econom.rowCount();
            int present = -1;
            // The loop ends at the first match, so among duplicate rows only the lowest index
            // counts as present.
            for (int r = 0; r < rows && present < 0; ++r)
                present = sameEvent(r, local.date) ? r : -1;
            // A row that an import by the whole-hour standard offset stored: found by that rule's date and time
            // and moved to the right ones, so the week is not listed twice.
            int stale = -1;
            // When both rules give the same moment there is nothing to correct. A present row
            // counts as stale only if its time is the offset rule's; the search over all rows runs
            // only when no present row was found.
            if (earlier != local) {
                const auto atEarlierTime = [&](int r) {
                    return sameEvent(r, earlier.date) && econom.valueAt(r, cTime).toTime() == earlier.time;
                };
                if (present >= 0)
                    stale = atEarlierTime(present) ? present : -1;
                for (int r = 0; r < rows && present < 0 && stale < 0; ++r)
                    stale = atEarlierTime(r) ? r : -1;
            }
            if (stale >= 0) {
                // setValue writes to the current row, hence moveTo first; if a write or post
                // throws, cancel drops the half-made edit before the exception goes on, and only a
                // Failure is caught below.
                econom.moveTo(stale);
                econom.edit();
                try {
                    econom.setValue(cDate, local.date);
                    econom.setValue(cTime, local.time);
                    econom.post();
                } catch (...) {
                    econom.cancel();
                    throw;
                }
                ++out.corrected;
            } else if (present < 0 && local.date >= today) {
                // A row dated before today would go again in the clean-up below: it is not put in at all.
                econom.insert();
                try {
                    // The full feed texts are handed to the table; the cut made by asStored serves
                    // only the comparison above.
                    econom.setValue(cTitle, e.title);
                    econom.setValue(cCountry, e.country);
                    econom.setValue(cDate, local.date);
                    econom.setValue(cTime, local.time);
                    econom.setValue(cImpact, impactWord(e.impact));
                    econom.setValue(cForecast, e.forecast);
                    econom.setValue(cPrevious, e.previous);
                    econom.post();
                } catch (...) {
                    econom.cancel();
                    throw;
                }
                ++out.inserted;
            }
            // Past days go after every handled event; walking from the end keeps the rows still to look at
            // where they are.
            for (int r = econom.rowCount() - 1; r >= 0; --r) {
                const QDate rowDate = econom.valueAt(r, cDate).toDate();
                if (!rowDate.isValid() || rowDate < today) { // an empty date counts as long past
                    econom.moveTo(r);
                    econom.deleteRecord();
                    ++out.removed;
                }
            }
        } catch (const Failure &f) {
            // A Failure from any table call ends the whole merge, not just this event; changes
            // already posted for this event stay, and so do the counts already raised for them.
            out.stoppedBy = f.text();
            break;
        }
        ++out.handled;
    }
    return out;
}
