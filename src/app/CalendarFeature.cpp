/*
 * Connects the calendar table to its grid panel, its alerts and its import. createModel and showIn
 * may be called in either order: each one checks whether the other has already run, so the model
 * reaches the panel whichever comes second. Failures from the model, the alerts and the import all
 * go through report, which does nothing until setReportFailure has given it a handler.
 */
#include "app/CalendarFeature.h"

#include "app/AfterFirstPaint.h"
#include "app/NextNews.h"
#include "calendar/CalendarImport.h"
#include "calendar/CalendarPanel.h"
#include "calendar/CalendarRefresh.h"
#include "calendar/NewsAlerts.h"
#include "store/DataSet.h"
#include "store/DataSetModel.h"

#include <QTableView>

CalendarFeature::CalendarFeature(DataSet &econom, const Services &services, QObject *parent)
    : QObject(parent), m_econom(econom), m_services(services)
{}

CalendarFeature::~CalendarFeature() = default;

void CalendarFeature::report(const QString &text) const
{
    // With no handler set, the text is dropped.
    if (m_report)
        m_report(text);
}

void CalendarFeature::createModel()
{
    m_model = new DataSetModel(&m_econom, this);
    connect(m_model, &DataSetModel::failed, this, [this](const QString &text) {
        report(text);
    });
    m_model->setColumns({QStringLiteral("title"), QStringLiteral("country"), QStringLiteral("date"),
                         QStringLiteral("time"), QStringLiteral("forecast"), QStringLiteral("previous"),
                         QStringLiteral("impact")});
    // The panel came before the model, so it gets the model now.
    if (m_panel)
        showIn(m_panel);
}

void CalendarFeature::showIn(CalendarPanel *panel)
{
    // True on the first call, when m_panel is still null, and for any panel other than the one
    // held. The model is handed over on every call, but the refresh connection is made only for a
    // new panel, so a second call with the same panel does not connect updated twice.
    const bool first = m_panel != panel;
    m_panel = panel;
    if (m_model) {
        panel->setModel(m_model);
        panel->grid()->setSelectionModel(m_model->selectionModel());
    }
    if (!first)
        return;
    if (m_refresh) {
        connect(m_refresh.get(), &CalendarRefresh::updated, panel, &CalendarPanel::setLastUpdated);
        // An invalid time means no import has finished yet, and the panel keeps what it shows.
        if (m_refresh->lastUpdated().isValid())
            panel->setLastUpdated(m_refresh->lastUpdated());
    }
}

void CalendarFeature::startAlerts(int leadMinutes, const QString &voiceLang)
{
    // A second call destroys the earlier alerts object and starts a new one.
    m_alerts = std::make_unique<NewsAlerts>(&m_econom, m_services);
    m_alerts->setLeadMinutes(leadMinutes);
    m_alerts->setVoiceLang(voiceLang);
    m_alerts->setReportFailure([this](const QString &text) {
        report(text);
    });
    // The grid's colours follow the clock: a repaint every minute moves rows from yellow to grey.
    connect(m_alerts.get(), &NewsAlerts::checked, this, [this] {
        // m_panel reads null once the panel has been deleted, and the repaint is then skipped.
        if (m_panel)
            m_panel->grid()->viewport()->update();
    });
    m_alerts->start();
}

void CalendarFeature::setLeadMinutes(int minutes)
{
    if (m_alerts)
        m_alerts->setLeadMinutes(minutes);
}

void CalendarFeature::startImport(const QUrl &feedUrl, int earlierOffsetHours, QWidget *window)
{
    // Returns at once: the feed is downloaded in the background, from once the window is on the screen (the
    // network module the download loads costs the first picture a few milliseconds), and merged when it has come.
    m_import = std::make_unique<CalendarImport>(&m_econom, m_services);
    m_import->setFeedUrl(feedUrl);
    m_import->setEarlierOffsetHours(earlierOffsetHours);
    m_import->setReportFailure([this](const QString &text) {
        report(text);
    });
    // Imported again while the program runs: at a new day and every few hours.
    m_refresh = std::make_unique<CalendarRefresh>(*m_import, *m_services.clock);
    if (m_panel)
        connect(m_refresh.get(), &CalendarRefresh::updated, m_panel, &CalendarPanel::setLastUpdated);
    // Both the first import and the refresh timer wait until the window has been painted.
    AfterFirstPaint::run(window, [refresh = m_refresh.get()] {
        refresh->importNow();
        refresh->start();
    });
}

void CalendarFeature::announceNextRelease(Notifier &tray)
{
    QList<NextNews::Release> rows;
    // If the table is not open, the list stays empty and NextNews::announce is still called with
    // it.
    if (m_econom.isActive()) {
        // The walk moves the table's cursor across every row, so disableControls and
        // enableControls bracket it.
        m_econom.disableControls();
        for (m_econom.first(); !m_econom.eof(); m_econom.next())
            rows.append({m_econom.fieldByName(QStringLiteral("date")).asDate(),
                         m_econom.fieldByName(QStringLiteral("time")).asTime()});
        m_econom.enableControls();
    }
    NextNews::announce(rows, *m_services.clock, tray);
}
