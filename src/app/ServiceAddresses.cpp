/*
 * Fills ServiceAddresses from the [Services] section. Each value is checked before it replaces the
 * member; a missing or failing value keeps the member's current value. Further functions join the
 * base URLs with paths and pack the mail fields into one SmtpServer.
 */
#include "app/ServiceAddresses.h"

#include "files/IniFile.h"

namespace {

const QString kSection = QString::fromLatin1(ServiceAddresses::section);

// StrictMode parsing, a required host and an http or https scheme together reject relative and
// host-less text. For example, "http:foo" has no host and is refused.
bool webAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void readUrl(const IniFile &file, const QString &key, QString *target, bool dropTrailingSlash)
{
    QString value = file.readString(kSection, key, QString());
    if (dropTrailingSlash) {
        while (value.endsWith(QLatin1Char('/')))
            value.chop(1);
    }
    if (webAddress(value))
        *target = value;
}

void readText(const IniFile &file, const QString &key, QString *target)
{
    const QString value = file.readString(kSection, key, QString());
    if (!value.isEmpty())
        *target = value;
}

} // namespace

void ServiceAddresses::read(const IniFile &file)
{
    readUrl(file, QStringLiteral("SiteUrl"), &siteUrl, true);
    readUrl(file, QStringLiteral("FeedUrl"), &feedUrl, false);
    readUrl(file, QStringLiteral("SpeechUrl"), &speechUrl, true);
    readText(file, QStringLiteral("SmtpHost"), &smtpHost);
    // The current port is the fallback. An out-of-range value such as 70000 also keeps it, which
    // keeps the quint16 conversion in smtpServer() exact.
    const int port = file.readInteger(kSection, QStringLiteral("SmtpPort"), smtpPort);
    if (port >= 1 && port <= 65535)
        smtpPort = port;
    readText(file, QStringLiteral("SmtpUser"), &smtpUser);
    readText(file, QStringLiteral("SmtpPassword"), &smtpPassword);
    readText(file, QStringLiteral("MailTo"), &mailTo);
    // Unlike the other keys, this one falls back to false, not to the member's previous value.
    smtpAllowPlainLogin = file.readBool(kSection, QLatin1String(SmtpAllowPlainLoginKey), false);
    // The match ignores case and surrounding spaces. Any other text, or none, leaves smtpTls as it
    // was.
    const QString tls = file.readString(kSection, QLatin1String(SmtpTlsKey), QString()).trimmed();
    if (tls.compare(QLatin1String("implicit"), Qt::CaseInsensitive) == 0)
        smtpTls = SmtpServer::Tls::Implicit;
    else if (tls.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
        smtpTls = SmtpServer::Tls::StartTls;
}

SmtpServer ServiceAddresses::smtpServer() const
{
    return SmtpServer{smtpHost, quint16(smtpPort), smtpUser, smtpPassword, smtpTls, smtpAllowPlainLogin};
}

// The two parts are simply joined, so the path must start with '/'.
QUrl ServiceAddresses::site(const QString &pathAndQuery) const
{
    return QUrl(siteUrl + pathAndQuery);
}

QUrl ServiceAddresses::speech(const QString &pathAndQuery) const
{
    return QUrl(speechUrl + pathAndQuery);
}
