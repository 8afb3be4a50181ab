// The [Services] addresses: loopback defaults, what the file may change, and what it may not.
#include "app/ServiceAddresses.h"
#include "files/IniFile.h"

#include "TempAppDir.h"

#include <QHostAddress>
#include <QtTest>

class TestServiceAddresses : public QObject
{
    Q_OBJECT

private slots:
    void defaultsStayOnThisMachine();
    void fileOverrides();
    void badValuesKeepDefaults_data();
    void badValuesKeepDefaults();
    void mailProtection_data();
    void mailProtection();
};

void TestServiceAddresses::defaultsStayOnThisMachine()
{
    TempAppDir dir;
    ServiceAddresses a;
    // The file does not exist, so every value is the built-in default.
    a.read(IniFile(dir.path(QStringLiteral("veltrane.ini"))));
    // All three URL builders are checked: each must give a valid URL on a loopback host.
    for (const QUrl &url : {a.site(QStringLiteral("/attachments/update.html")), a.feed(),
                            a.speech(QStringLiteral("/translate_tts?ie=UTF-8&tl=ru&q=x"))}) {
        QVERIFY2(url.isValid(), qPrintable(url.toString()));
        QVERIFY2(QHostAddress(url.host()).isLoopback(), qPrintable(url.toString()));
    }
    QVERIFY(QHostAddress(a.smtpHost).isLoopback());
    // Never a password in clear unless the user says so.
    QCOMPARE(a.smtpServer().allowPlainLogin, false);
    // The default port 2525 is not 465 and no mode is set, so TLS does not start at once.
    QCOMPARE(a.smtpServer().implicitTls(), false);
    QVERIFY(a.mailTo.endsWith(QLatin1String("@localhost")));
    QCOMPARE(a.site(QStringLiteral("/attachments/update.html")).toString(),
             QStringLiteral("http://127.0.0.1:8080/attachments/update.html"));
    QCOMPARE(a.feed().path(), QStringLiteral("/ffcal_week_this.xml"));
    QCOMPARE(a.smtpPort, 2525);
}

void TestServiceAddresses::fileOverrides()
{
    TempAppDir dir;
    // Section and key names in other cases still match, and the [Form] section before them is
    // ignored.
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"),
                      "[Form]\nLeft=1\n[services]\n"
                      "siteurl=http://127.0.0.2:9000/\n"
                      "FeedUrl=http://127.0.0.3:9001/feed/week.xml\n"
                      "SpeechUrl=https://127.0.0.4:9002//\n"
                      "SmtpHost=127.0.0.5\nSmtpPort=0x24\nSmtpUser=me\nSmtpPassword= p w \nMailTo=boss@localhost\n"));
    ServiceAddresses a;
    a.read(IniFile(dir.path(QStringLiteral("veltrane.ini"))));
    QCOMPARE(a.site(QStringLiteral("/Veltrane/Google-234x60.php")).toString(),
             QStringLiteral("http://127.0.0.2:9000/Veltrane/Google-234x60.php"));
    QCOMPARE(a.feed().toString(), QStringLiteral("http://127.0.0.3:9001/feed/week.xml"));
    // FullyEncoded keeps the query's percent escapes, so they compare as given.
    QCOMPARE(a.speech(QStringLiteral("/translate_tts?ie=UTF-8&tl=ru&q=%D0%B0")).toString(QUrl::FullyEncoded),
             QStringLiteral("https://127.0.0.4:9002/translate_tts?ie=UTF-8&tl=ru&q=%D0%B0"));
    QCOMPARE(a.smtpHost, QStringLiteral("127.0.0.5"));
    QCOMPARE(a.smtpPort, 36);
    QCOMPARE(a.smtpUser, QStringLiteral("me"));
    QCOMPARE(a.smtpPassword, QStringLiteral("p w"));
    QCOMPARE(a.mailTo, QStringLiteral("boss@localhost"));
}

void TestServiceAddresses::badValuesKeepDefaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty url") << QByteArray("SiteUrl=");
    // A URL with no scheme, or with an ftp scheme, is refused and the default kept.
    QTest::newRow("no scheme") << QByteArray("SiteUrl=127.0.0.9:80");
    QTest::newRow("other scheme") << QByteArray("SiteUrl=ftp://127.0.0.9");
    // Ports of 0, over 65535, or not a number keep 2525.
    QTest::newRow("port zero") << QByteArray("SmtpPort=0");
    QTest::newRow("port too big") << QByteArray("SmtpPort=70000");
    QTest::newRow("port text") << QByteArray("SmtpPort=smtp");
    QTest::newRow("empty host") << QByteArray("SmtpHost=");
}

void TestServiceAddresses::badValuesKeepDefaults()
{
    QFETCH(QByteArray, line);
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), "[Services]\n" + line + "\n"));
    ServiceAddresses a;
    a.read(IniFile(dir.path(QStringLiteral("veltrane.ini"))));
    // A default-built object to compare against, so no default is written out twice.
    const ServiceAddresses defaults;
    QCOMPARE(a.siteUrl, defaults.siteUrl);
    QCOMPARE(a.smtpHost, defaults.smtpHost);
    QCOMPARE(a.smtpPort, defaults.smtpPort);
}

void TestServiceAddresses::mailProtection_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("implicitTls");
    QTest::addColumn<bool>("plainLogin");
    // Port 465 alone means TLS from the first byte.
    QTest::newRow("port 465 speaks TLS at once") << QByteArray("SmtpPort=465") << true << false;
    // The mode name is matched without regard to case, as "Implicit" here and "starttls" below
    // show.
    QTest::newRow("implicit on another port") << QByteArray("SmtpPort=2465\nSmtpTls=Implicit") << true << false;
    // An explicit STARTTLS wins over port 465.
    QTest::newRow("STARTTLS asked for on 465") << QByteArray("SmtpPort=465\nSmtpTls=starttls") << false << false;
    // An unknown mode falls back to the port rule; 587 is not 465, so no implicit TLS.
    QTest::newRow("unknown mode goes by the port") << QByteArray("SmtpPort=587\nSmtpTls=maybe") << false << false;
    QTest::newRow("plain login allowed") << QByteArray("SmtpAllowPlainLogin=1") << false << true;
    // Only a number turns plain login on; "yes" leaves it off.
    QTest::newRow("plain login not a number") << QByteArray("SmtpAllowPlainLogin=yes") << false << false;
    QTest::newRow("plain login off") << QByteArray("SmtpAllowPlainLogin=0") << false << false;
}

void TestServiceAddresses::mailProtection()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, implicitTls);
    QFETCH(bool, plainLogin);
    TempAppDir dir;
    // Every row sets a user, so the user check holds for each of them.
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), "[Services]\nSmtpUser=me@localhost\n" + lines + "\n"));
    ServiceAddresses a;
    a.read(IniFile(dir.path(QStringLiteral("veltrane.ini"))));
    const SmtpServer server = a.smtpServer();
    QCOMPARE(server.implicitTls(), implicitTls);
    QCOMPARE(server.allowPlainLogin, plainLogin);
    QCOMPARE(server.user, QStringLiteral("me@localhost"));
}

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "test_settings_services.moc"
