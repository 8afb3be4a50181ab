/*
 * Schedules imports: the timer calls check each minute, check asks isDue, importNow marks an
 * import running and starts it, and finished clears that mark and records a success.
 */
#include "calendar/CalendarRefresh.h"

#include "calendar/CalendarImport.h"
#include "platform/Clock.h"

CalendarRefresh::CalendarRefresh(CalendarImport &import, const Clock &clock, QObject *parent)
    : QObject(parent), m_import(import), m_clock(clock)
{
    m_timer.setInterval(CheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CalendarRefresh::check);
    connect(&m_import, &CalendarImport::finished, this, &CalendarRefresh::finished);
}

bool CalendarRefresh::isDue(const QDateTime &now, const QDateTime &lastSuccess, const QDateTime &lastAttempt)
{
    // A clock set back counts as a day gone by: better one request too many than a week missed.
    const bool triedLately = lastAttempt.isValid() && lastAttempt.date() == now.date() && lastAttempt <= now
                             && lastAttempt.secsTo(now) < RetryMinutes * 60;
    if (triedLately)
        return false;
    if (!lastSuccess.isValid() || lastSuccess.date() != now.date() || lastSuccess > now)
        return true;
    return lastSuccess.secsTo(now) >= RefreshHours * 3600;
}

void CalendarRefresh::importNow()
{
    if (m_importing)
        return;
    m_importing = true;
    m_lastAttempt = m_clock.localNow();
    m_import.importCalendar();
}

void CalendarRefresh::start()
{
    m_timer.start();
}

void CalendarRefresh::check()
{
    if (!m_importing && isDue(m_clock.localNow(), m_lastSuccess, m_lastAttempt))
        importNow();
}

void CalendarRefresh::finished(const CalendarMerge::Outcome &, const QString &failure)
{
    m_importing = false;
    // A failure leaves the last success as it was, so the retry rule decides the next try.
    if (!failure.isEmpty())
        return;
    m_lastSuccess = m_clock.localNow();
    emit updated(m_lastSuccess);
}
