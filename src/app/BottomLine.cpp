/*
 * Builds four labels as children of a transparent widget placed at Area, and hands it window
 * coordinates that inLine shifts into its own. Local time and UTC sit at the two ends; the caption
 * and the notice share the middle slot, and showVersion and showNewerVersionNotice switch which of
 * the two is visible. The event filter turns a mouse release on either of these two labels into
 * its own signal.
 */
#include "app/BottomLine.h"

#include "app/LabelColours.h"
#include "clock/ClockTicker.h"

#include <QEvent>
#include <QLabel>

namespace {

// Vertical centring is always added to the horizontal alignment the caller passes.
QLabel *label(QWidget *parent, const char *name, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A window rectangle in the line's own coordinates.
QRect inLine(const QRect &windowRect)
{
    // Example: the local time's rectangle at (4, 273) becomes (0, 0), because Area starts at (4,
    // 273).
    return windowRect.translated(-BottomLine::Area.topLeft());
}

} // namespace

BottomLine::BottomLine(QWidget *window) : QWidget(window)
{
    // Transparent: where no label lies, the clock face beneath shows.
    setGeometry(Area);

    // Local time bold yellow, UTC bold lime, both on the face's black ground.
    QFont timeFont(QStringLiteral("MS Sans Serif"), 8);
    timeFont.setBold(true);
    m_localTime = label(this, "Label1", Qt::AlignLeft);
    placeTickingLabel(m_localTime, inLine(QRect(4, 273, 90, 13)), QColor(0xff, 0xff, 0x00), Qt::black);
    m_localTime->setFont(timeFont);
    m_utcTime = label(this, "Label2", Qt::AlignRight);
    // 474 - 90 puts the label's right edge at x 474, which is also the right edge of Area (4 +
    // 470).
    placeTickingLabel(m_utcTime, inLine(QRect(474 - 90, 273, 90, 13)), QColor(0x00, 0xff, 0x00), Qt::black);
    m_utcTime->setFont(timeFont);

    m_caption = label(this, "Label4", Qt::AlignHCenter);
    setLabelColours(m_caption, QStringLiteral("color: white;"));
    m_caption->setGeometry(inLine(QRect(96, 274, 281, 13)));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(11);
    m_caption->setFont(captionFont);
    m_caption->setCursor(Qt::PointingHandCursor);
    m_caption->installEventFilter(this);

    m_notice = label(this, "Label3", Qt::AlignHCenter);
    // Slightly narrower than the caption's rectangle (104..369 against 96..377) and lying over it,
    // so only one of the two should be visible at a time.
    m_notice->setGeometry(inLine(QRect(104, 274, 265, 13)));
    m_notice->setText(QStringLiteral("Доступна новая версия. Обновите программу!"));
    // A copy of the caption's 11-pixel Arial, so the two labels match in size and the notice
    // differs only by being bold.
    QFont noticeFont = captionFont;
    noticeFont.setBold(true);
    m_notice->setFont(noticeFont);
    setLabelColours(m_notice, QStringLiteral("color: yellow; background: navy;"));
    m_notice->installEventFilter(this);
}

void BottomLine::showClockLabels(const ClockLabels &labels)
{
    // A label given its own text again is not redrawn; the hints change once a minute.
    m_localTime->setText(labels.localText);
    if (m_localTime->toolTip() != labels.localHint)
        m_localTime->setToolTip(labels.localHint);
    m_utcTime->setText(labels.utcText);
    if (m_utcTime->toolTip() != labels.utcHint)
        m_utcTime->setToolTip(labels.utcHint);
    m_caption->setText(labels.captionText);
}

void BottomLine::showVersion(const QString &versionText)
{
    // The notice is hidden whatever it showed before, so it only comes back through a later
    // showNewerVersionNotice(true).
    m_notice->hide();
    m_caption->setText(versionText);
    m_caption->show();
}

void BottomLine::showNewerVersionNotice(bool newer)
{
    m_notice->setVisible(newer);
    m_caption->setVisible(!newer);
}

bool BottomLine::eventFilter(QObject *watched, QEvent *event)
{
    // Only the caption and the notice have this filter installed, and returning true keeps the
    // label from handling the release itself.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_caption || watched == m_notice)) {
        if (watched == m_caption)
            emit captionClicked();
        else
            emit noticeClicked();
        return true;
    }
    // Every other event goes on to the labels as usual.
    return QWidget::eventFilter(watched, event);
}
