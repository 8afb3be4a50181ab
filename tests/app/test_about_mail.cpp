// The About window's mail form end to end: its checks, the mail a real server on loopback receives, and what the
// user sees after success and failure.
#include "FakeServices.h"
#include "LoopbackSmtpServer.h"
#include "app/AboutWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// Route to the loopback test server: host, port, login user and password, TLS chosen by port, and
// a flag that permits the plain login; mail goes to the one recipient the test later finds in
// rcpt_tos.
FeedbackMail::Route route(quint16 port, const QString &password = QStringLiteral("pw"))
{
    // The loopback server speaks without TLS: the login in clear is allowed here, as SmtpAllowPlainLogin=1 does.
    return FeedbackMail::Route{SmtpServer{QStringLiteral("127.0.0.1"), port, QStringLiteral("feedback@mail.test"),
                                          password, SmtpServer::Tls::ByPort, true},
                               QStringLiteral("author@mail.test")};
}

// Fixed text given to setMail as its third argument; it reappears after "ID:" in the subject of
// the sent mail.
QString noAdapter()
{
    return QStringLiteral("mac not found");
}

} // namespace

class TestAboutMail : public QObject
{
    Q_OBJECT

private slots:
    // Every mail test needs the loopback SMTP server; the whole run fails here when the server is
    // not available.
    void initTestCase() { QVERIFY2(LoopbackSmtpServer::available(), "python3-aiosmtpd is needed"); }

    // The enabled state of send and update is read when the window is shown, not tracked live: the
    // window is hidden, switched online, then shown again.
    void onlineButtonsFollowTheStateAtEachShowing()
    {
        FakeNetState net;
        AboutWindow w;
        w.setNetState(&net);
        w.show();
        QVERIFY(!w.sendButton()->isEnabled());
        QVERIFY(!w.updateButton()->isEnabled());
        w.hide();
        net.online = true;
        w.show();
        QVERIFY(w.sendButton()->isEnabled());
        QVERIFY(w.updateButton()->isEnabled());
    }

    void centredOnTheMainWindowAtEachShowing()
    {
        QWidget owner;
        owner.setGeometry(300, 200, 510, 290);
        owner.show();
        AboutWindow w;
        w.setCentredOn(&owner);
        // Two owner positions show that the window is centred again at each showing, not only the
        // first; the 2-pixel allowance covers rounding.
        for (const QPoint &at : {QPoint(300, 200), QPoint(40, 500)}) {
            owner.move(at);
            w.show();
            QVERIFY((w.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);
            w.hide();
        }
    }

    void inputErrors_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const QString memo = QStringLiteral("Memo1"), edit = QStringLiteral("LabeledEdit2");
        // Each row gives the address, the message, the expected error text and the objectName of
        // the widget that must get focus. The four refusals are a blank address, a leading space,
        // a non-ASCII address and a message of only whitespace.
        QTest::newRow("no address") << " "
                                    << "Текст"
                                    << "Введите Ваш адрес электронной почты." << edit;
        QTest::newRow("leading space") << " ivan@mail.test"
                                       << "Текст"
                                       << "Введите Ваш РЕАЛЬНЫЙ адрес электронной почты." << edit;
        QTest::newRow("Cyrillic address") << "иван@mail.test"
                                          << "Текст"
                                          << "Введите Ваш РЕАЛЬНЫЙ адрес электронной почты." << edit;
        QTest::newRow("no message") << "ivan@mail.test"
                                    << " \n\n "
                                    << "Вы не ввели текст сообщения." << memo;
    }

    void inputErrors()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QTcpServer listener; // must not be reached
        // Listening gives the route a real port, so any connection attempt would show up as a
        // pending connection.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        FakeNetState net;
        net.online = true;
        FakePrompts prompts;
        AboutWindow w;
        w.setNetState(&net);
        w.setMail(&prompts, route(listener.serverPort()), noAdapter);
        w.show();
        w.emailEdit()->setText(address);
        w.messageEdit()->setPlainText(message);
        w.sendButton()->click();

        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.at(0).kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown.at(0).title, QStringLiteral("Ошибка!"));
        QCOMPARE(prompts.shown.at(0).text, text);
        QCOMPARE(w.focusWidget()->objectName(), focus);
        // The 200 ms wait gives a connection started in the background time to arrive before the
        // test checks that none did.
        QTest::qWait(200);
        QVERIFY(!listener.hasPendingConnections());
        // After a refusal the button stays enabled and both inputs keep what was typed.
        QVERIFY(w.sendButton()->isEnabled());
        QCOMPARE(w.emailEdit()->text(), address);
        QCOMPARE(w.messageEdit()->toPlainText(), message);
    }

    void sentMailAndSuccessMessage()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start({"--user", "feedback@mail.test", "--password", "pw"}));
        FakeNetState net;
        net.online = true;
        FakePrompts prompts;
        AboutWindow w;
        w.setNetState(&net);
        w.setMail(&prompts, route(server.port()), noAdapter);
        w.show();
        // A line beginning with a dot checks SMTP dot-stuffing: the server must receive the line
        // unchanged.
        const QString message = QStringLiteral("Добрый день!\n.точка в начале строки");
        w.emailEdit()->setText(QStringLiteral("ivan@mail.test"));
        w.messageEdit()->setPlainText(message);
        w.sendButton()->click();
        QVERIFY(!w.sendButton()->isEnabled()); // no second mail while this one is on its way

        // Up to 15 s for the asynchronous send to finish and its information prompt to appear.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.shown.size(), 1, 15000);
        QCOMPARE(prompts.shown.at(0).kind, QStringLiteral("information"));
        QCOMPARE(prompts.shown.at(0).title, QStringLiteral("Сообщение отправлено"));
        QCOMPARE(prompts.shown.at(0).text, QStringLiteral("Сообщение успешно отправлено"));
        QVERIFY(w.sendButton()->isEnabled());
        QCOMPARE(w.emailEdit()->text(), QStringLiteral("ivan@mail.test"));
        QCOMPARE(w.messageEdit()->toPlainText(), message);

        const QJsonObject got = server.nextRecord();
        // The subject ends with the text from noAdapter after "ID:".
        QCOMPARE(got.value("subject").toString(), QStringLiteral("Veltrane. ID:mac not found"));
        QCOMPARE(got.value("mail_from").toString(), QStringLiteral("feedback@mail.test"));
        QCOMPARE(got.value("rcpt_tos").toVariant().toStringList(), QStringList{"author@mail.test"});
        QCOMPARE(got.value("login").toObject().value("user").toString(), QStringLiteral("feedback@mail.test"));
        QVERIFY(got.value("x_mailer").toString().startsWith(QStringLiteral("Veltrane")));
        // Lines arrive with CRLF endings, followed by two empty lines and then the sender's
        // address on its own line.
        QCOMPARE(got.value("body").toString(),
                 QStringLiteral("Добрый день!\r\n.точка в начале строки\r\n\r\n\r\nivan@mail.test\r\n"));
    }

    void failurePutsTheReasonAboveTheMessage()
    {
        LoopbackSmtpServer server;
        QVERIFY(server.start({"--user", "feedback@mail.test", "--password", "pw"}));
        FakeNetState net;
        net.online = true;
        FakePrompts prompts;
        AboutWindow w;
        w.setNetState(&net);
        // The password "wrong" makes the server refuse the login with SMTP code 535.
        w.setMail(&prompts, route(server.port(), QStringLiteral("wrong")), noAdapter);
        w.show();
        w.emailEdit()->setText(QStringLiteral("ivan@mail.test"));
        w.messageEdit()->setPlainText(QStringLiteral("first\nsecond"));
        w.sendButton()->click();

        // Completion shows as the send button enabled again, because a failure shows no prompt.
        QTRY_VERIFY_WITH_TIMEOUT(w.sendButton()->isEnabled(), 15000);
        // The reason is inserted as a first line above the user's text, which stays whole below
        // it: three lines for a two-line message.
        const QStringList lines = w.messageEdit()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("ERROR: 535")), qPrintable(lines.at(0)));
        QCOMPARE(lines.mid(1), (QStringList{"first", "second"}));
        QCOMPARE(w.emailEdit()->text(), QStringLiteral("ivan@mail.test"));
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(server.nextRecord().value("event").toString(), QStringLiteral("login refused"));
        // Waits 300 ms for another record; an empty one confirms that no mail was accepted.
        QVERIFY(server.nextRecord(300).isEmpty()); // no mail
    }
};

QTEST_MAIN(TestAboutMail)
#include "test_about_mail.moc"
