/*
 * Imports a calendar feed into the econom table. `importCalendar` either reports offline through a
 * queued `finished` or starts the download. `downloaded` turns a failed fetch, or a Failure thrown
 * by `importDocument`, into `finished` with an empty outcome and the failure text.
 * `importDocument` parses the feed, merges it into the table using the clock's time zone, the
 * earlier-offset hours and today's date, saves when rows changed, and logs the counts. Only
 * Failure is caught here; other exceptions reach the caller.
 */
#include "calendar/CalendarImport.h"

#include "calendar/FeedReader.h"
#include "platform/Clock.h"
#include "platform/Failure.h"
#include "platform/NetState.h"
#include "store/DataSet.h"

#include <QDebug>

CalendarImport::CalendarImport(DataSet *econom, const Services &services, QObject *parent)
    : QObject(parent), m_econom(econom), m_services(services)
{
    connect(&m_download, &FeedDownload::finished, this, &CalendarImport::downloaded);
}

void CalendarImport::importCalendar()
{
    if (m_services.net && !m_services.net->isOnline()) {
        qInfo().noquote() << "Veltrane: calendar feed not asked for: offline";
        // Queued so that `finished` arrives after `importCalendar` has returned, as it would after
        // a real download, never inside the caller's own call.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit finished({}, QStringLiteral("offline"));
            },
            Qt::QueuedConnection);
        return;
    }
    m_download.start(m_feedUrl);
}

void CalendarImport::downloaded(const QByteArray &body, const QString &failure)
{
    if (!failure.isEmpty()) {
        qInfo().noquote() << "Veltrane: calendar feed not loaded:" << failure;
        emit finished({}, failure);
        return;
    }
    CalendarMerge::Outcome outcome;
    try {
        outcome = importDocument(body);
    } catch (const Failure &f) {
        qInfo().noquote() << "Veltrane: calendar feed not imported:" << f.text();
        emit finished({}, f.text());
        return;
    }
    emit finished(outcome, {});
}

CalendarMerge::Outcome CalendarImport::importDocument(const QByteArray &document)
{
    // Parsed before the table is checked or touched, so a bad feed fails with the table unchanged.
    const FeedEvents events = FeedReader::read(document); // throws: nothing changed
    if (!m_econom || !m_econom->isActive())
        throw Failure(QStringLiteral("the calendar table is not open"));
    const CalendarMerge::Outcome outcome = CalendarMerge::merge(
        *m_econom, events, {m_services.clock->timeZone(), m_earlierOffsetHours}, m_services.clock->today());
    QString saveFailure;
    // Saves only when the merge inserted, corrected or removed rows.
    if (outcome.changed()) {
        try {
            m_econom->saveToFile();
        } catch (const Failure &f) {
            // The rows stay in memory and the file is tried again when the table closes at exit.
            saveFailure = f.text();
        }
    }
    // Said once the table file holds the rows, so whoever reads the line can read the file.
    qInfo().noquote() << QStringLiteral("Veltrane: calendar feed: %1 events, %2 new rows, %3 rows set to the right "
                                        "time, %4 past rows removed")
                                 .arg(events.size())
                                 .arg(outcome.inserted)
                                 .arg(outcome.corrected)
                                 .arg(outcome.removed)
                             + (outcome.stoppedBy.isEmpty() ? QString()
                                                            : QStringLiteral(", stopped by ") + outcome.stoppedBy);
    // A failed save is reported separately but the outcome is still returned, so `finished`
    // carries the merged counts with an empty failure.
    if (!saveFailure.isEmpty() && m_report)
        m_report(saveFailure);
    return outcome;
}
