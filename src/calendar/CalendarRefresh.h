// Keeps the calendar current while the program runs: the feed is imported again when the local date changes
// and every few hours, each time in the background and bounded as at start.
#pragma once

#include "calendar/CalendarMerge.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class CalendarImport;
class Clock;

/*
 *   CalendarRefresh refresh(import, clock);
 *   connect(&refresh, &CalendarRefresh::updated, panel, &CalendarPanel::setLastUpdated);
 *   refresh.importNow();   // the import of the start
 *   refresh.start();       // then a look every minute
 *
 * The feed is a weekly document: a program started on Friday must import the next week once it has begun, and
 * forecasts and new releases are added to the feed during the week. An import is due when none has succeeded
 * yet, when the local date is no longer that of the last success (so the new day, and the new week, come in
 * within a minute of midnight), and RefreshHours after the last success: eight requests a day at most, small
 * against a document that changes a few times a day. A failed attempt (offline, a server that does not answer)
 * is tried again RetryMinutes later on the same day. A failure changes nothing in the table: the last good
 * rows stay.
 */
class CalendarRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int RefreshHours = 3;
    static constexpr int RetryMinutes = 15;
    static constexpr int CheckIntervalMs = 60 * 1000;

    CalendarRefresh(CalendarImport &import, const Clock &clock, QObject *parent = nullptr);

    /// Whether an import is due at `now`, after the last success and the last attempt (invalid when none).
    static bool isDue(const QDateTime &now, const QDateTime &lastSuccess, const QDateTime &lastAttempt);

    /// Starts an import now unless one is running.
    void importNow();
    /// Starts the minute's look at whether an import is due.
    void start();
    /// One look: starts an import when one is due and none is running.
    void check();

    bool isImporting() const { return m_importing; }
    /// Local time of the last import that brought the table up to date; invalid before the first.
    QDateTime lastUpdated() const { return m_lastSuccess; }

signals:
    /// The table was brought up to date with the feed at `when` (local time).
    void updated(const QDateTime &when);

private:
    void finished(const CalendarMerge::Outcome &outcome, const QString &failure);

    CalendarImport &m_import;
    const Clock &m_clock;
    QTimer m_timer;
    bool m_importing = false;
    QDateTime m_lastSuccess;
    QDateTime m_lastAttempt;
};
