#include "app/PromptsDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Characters that reorder the text around them: a reply could make a box read other than it is.
bool isDirectionControl(char16_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
}

int showBox(QMessageBox::Icon icon, const QString &title, const QString &text, bool yesNo)
{
    QMessageBox box(icon, PromptsDialog::cleanText(title, PromptsDialog::MaxTitleChars, false),
                    PromptsDialog::cleanText(text, PromptsDialog::MaxTextChars), QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Never rich text: a server's words in a box must not become a link, a picture or big red letters.
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        box.setDefaultButton(box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole));
    } else {
        box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    }
    box.exec();
    auto *clicked = box.clickedButton();
    return clicked ? box.buttonRole(clicked) : QMessageBox::NoRole;
}

} // namespace

QString PromptsDialog::cleanText(const QString &text, int maxChars, bool keepLineEnds)
{
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), maxChars + 1));
    for (qsizetype i = 0; i < text.size() && out.size() <= maxChars; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF, CR and LF each end one line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += keepLineEnds ? QLatin1Char('\n') : QLatin1Char(' ');
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1Char(' ');
        } else if (c.category() == QChar::Other_Control || isDirectionControl(c.unicode()) || c == QChar::LineSeparator
                   || c == QChar::ParagraphSeparator) {
            continue;
        } else {
            out += c;
        }
    }
    if (out.size() > maxChars) {
        out.truncate(maxChars - 1);
        // A cut must not leave half of a surrogate pair.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += QChar(0x2026);
    }
    return out;
}

bool PromptsDialog::question(const QString &text)
{
    return showBox(QMessageBox::Question, QStringLiteral("Вопрос"), text, true) == QMessageBox::YesRole;
}

bool PromptsDialog::titledQuestion(const QString &title, const QString &text)
{
    return showBox(QMessageBox::Question, title, text, true) == QMessageBox::YesRole;
}

void PromptsDialog::information(const QString &title, const QString &text)
{
    showBox(QMessageBox::Information, title, text, false);
}

void PromptsDialog::error(const QString &title, const QString &text)
{
    showBox(QMessageBox::Critical, title, text, false);
}
