// The main window's bottom line: local time on the left, UTC on the right, and between them the caption (the
// program's version, then the clock's greetings) or, while a newer version is out, the notice that says so.
#pragma once

#include <QWidget>

class QLabel;
struct ClockLabels;

class BottomLine : public QWidget
{
    Q_OBJECT
public:
    /// Where the line lies in the window.
    static constexpr QRect Area{4, 273, 470, 14};

    /// Made hidden-notice, empty-caption; the labels keep the object names the language file knows them by.
    explicit BottomLine(QWidget *window);

    /// The clock's texts and hints of this second.
    void showClockLabels(const ClockLabels &labels);
    /// The caption shows the program's version; the notice goes.
    void showVersion(const QString &versionText);
    /// While a newer version is out the notice takes the caption's place.
    void showNewerVersionNotice(bool newer);

    QLabel *caption() const { return m_caption; }
    QLabel *notice() const { return m_notice; }

signals:
    /// The caption was clicked (the About window opens).
    void captionClicked();
    /// The newer-version notice was clicked (the installer is fetched).
    void noticeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_localTime = nullptr;
    QLabel *m_utcTime = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_caption = nullptr;
};
