// The economic calendar as one feature: the grid's model of the calendar table, the feed imported at start and
// kept current, the alerts before releases, and the tray click's next-release balloon.
#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class CalendarImport;
class CalendarPanel;
class CalendarRefresh;
class DataSet;
class DataSetModel;
class NewsAlerts;
class Notifier;
class QWidget;

/*
 *   CalendarFeature calendar(econom, services);
 *   calendar.setReportFailure(report);
 *   calendar.createModel();                        // once the table is open
 *   calendar.startAlerts(leadMinutes, voiceLang);
 *   calendar.startImport(feedUrl, utcOffsetHours, window);
 *   calendar.showIn(panel);                        // whenever the panel is made
 */
class CalendarFeature : public QObject
{
    Q_OBJECT
public:
    CalendarFeature(DataSet &econom, const Services &services, QObject *parent = nullptr);
    ~CalendarFeature() override;

    void setReportFailure(std::function<void(const QString &)> report) { m_report = std::move(report); }

    /// The grid's model of the calendar table, its columns in the grid's order whatever order a file keeps.
    void createModel();
    /// The panel shows the table's rows, repaints each minute as releases pass, and tells when the table was
    /// last brought up to date.
    void showIn(CalendarPanel *panel);

    /// `EconomMessTimer`: alerts `leadMinutes` before each release, spoken in `voiceLang`.
    void startAlerts(int leadMinutes, const QString &voiceLang);
    void setLeadMinutes(int minutes);

    /// `ImportCalendar`: the feed is imported once the window is on the screen and again while the program
    /// runs; `earlierOffsetHours` is the whole-hour offset rows of earlier versions were stored with.
    void startImport(const QUrl &feedUrl, int earlierOffsetHours, QWidget *window);

    /// The tray click: today's next release in a balloon.
    void announceNextRelease(Notifier &tray);

private:
    void report(const QString &text) const;

    DataSet &m_econom;
    Services m_services;
    std::function<void(const QString &)> m_report;
    DataSetModel *m_model = nullptr;
    QPointer<CalendarPanel> m_panel;
    std::unique_ptr<NewsAlerts> m_alerts;
    std::unique_ptr<CalendarImport> m_import;
    std::unique_ptr<CalendarRefresh> m_refresh;
};
