// The real message boxes: what a server said is shown as the characters it sent, never as markup, and text from
// outside is cleaned of control characters and cut to a length a box can hold.
#include "app/PromptsDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// A server reason carrying a link and font markup; shown as rich text it would become a large
// clickable link, so the tests look for exactly these characters coming back unchanged.
const QString kRichReason = QStringLiteral(
    "HTTP/1.1 503 <a href=\"http://x.invalid/setup.exe\"><font size=\"+3\" color=\"red\">CLICK HERE</font></a>");

// What answerNextBox saw in the first visible message box; found stays false when no box was
// answered, which the tests check before trusting the other fields.
struct SeenBox
{
    bool found = false;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    QString text;
    // Text of each child label that is not plain text yet still holds the reason's link word; for
    // the box to pass, it must stay empty.
    QStringList labelTexts;
};

/// Answers the next box with its first button, after noting what it shows.
void answerNextBox(SeenBox *seen)
{
    // The timer fires from inside the box's own modal loop, because error() and information()
    // block until a button is clicked; the 50 ms delay gives the box time to be shown.
    QTimer::singleShot(50, qApp, [seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Only a shown message box is read and answered; other top-level widgets are passed
            // over.
            if (!box || !box->isVisible())
                continue;
            seen->found = true;
            seen->format = box->textFormat();
            seen->title = box->windowTitle();
            seen->text = box->text();
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->textFormat() != Qt::PlainText && label->text().contains(QLatin1String("CLICK")))
                    seen->labelTexts << label->text();
            // Clicking the first button closes the box and lets the blocked call in the test
            // return.
            box->buttons().first()->click();
            return;
        }
        // No box shown yet: the same check is queued again for another 50 ms, and this repeats
        // until one appears.
        answerNextBox(seen);
    });
}

} // namespace

class TestPromptsDialog : public QObject
{
    Q_OBJECT
private slots:
    void serverTextIsShownAsPlainText()
    {
        PromptsDialog prompts;
        SeenBox seen;
        answerNextBox(&seen);
        prompts.error(QStringLiteral("Veltrane"), QStringLiteral("Приветствие не загружено: ") + kRichReason);
        QVERIFY(seen.found);
        // PlainText rather than AutoText, since AutoText would spot the tags and render them.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.text, QStringLiteral("Приветствие не загружено: ") + kRichReason);
        // No label of the box takes the reason as markup.
        QVERIFY2(seen.labelTexts.isEmpty(), qPrintable(seen.labelTexts.join(QLatin1Char('|'))));
    }

    void outsideTextIsCleanedAndCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<bool>("keepLineEnds");
        QTest::addColumn<QString>("shown");

        QTest::newRow("own text unchanged")
            << QStringLiteral("Обновление не требуется") << 2000 << true << QStringLiteral("Обновление не требуется");
        // CRLF, a lone CR and a lone LF each become one LF.
        QTest::newRow("line ends of every kind")
            << QStringLiteral("a\r\nb\rc\nd") << 2000 << true << QStringLiteral("a\nb\nc\nd");
        // With keepLineEnds false, a CRLF pair becomes a single space, not two.
        QTest::newRow("a title keeps one line") << QStringLiteral("a\r\nb") << 120 << false << QStringLiteral("a b");
        // 0x01, ESC, DEL and 0x85 are dropped but the letters after ESC stay, so "[31m" shows as
        // text; the tab becomes a space.
        QTest::newRow("controls dropped, tab a space")
            << QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1b) + QStringLiteral("[31mc")
                   + QChar(0x7f) + QStringLiteral("\td") + QChar(0x85)
            << 2000 << true << QStringLiteral("ab[31mc d");
        // U+202E and U+2066 reorder displayed text; with them dropped, the string shows in the
        // order it is stored.
        QTest::newRow("direction overrides dropped")
            << QStringLiteral("exe.") + QChar(0x202e) + QStringLiteral("txt") + QChar(0x2066) << 2000 << true
            << QStringLiteral("exe.txt");
        // 5000 characters against a bound of 2000: 1999 are kept plus the ellipsis, exactly 2000,
        // so the ellipsis counts within the bound.
        QTest::newRow("cut to the bound")
            << QString(5000, QLatin1Char('x')) << 2000 << true << QString(1999, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("exactly the bound")
            << QString(2000, QLatin1Char('y')) << 2000 << true << QString(2000, QLatin1Char('y'));
        // The emoji is a surrogate pair at positions 2 and 3; a bound of 4 leaves room for 3
        // characters and the ellipsis, which would split the pair, so the whole pair goes and 3
        // characters remain.
        QTest::newRow("no half of a pair at the cut")
            << QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("cd") << 4 << true
            << QStringLiteral("ab") + QChar(0x2026);
    }
    void outsideTextIsCleanedAndCut()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(bool, keepLineEnds);
        QFETCH(QString, shown);
        QCOMPARE(PromptsDialog::cleanText(text, maxChars, keepLineEnds), shown);
    }

    void aLongReplyReachesTheBoxCut()
    {
        PromptsDialog prompts;
        SeenBox seen;
        answerNextBox(&seen);
        // A title with a CRLF and a text of 100004 characters: the title is made one line and the
        // text is cut.
        prompts.information(QStringLiteral("T\r\nitle"), QStringLiteral("503 ") + QString(100000, QLatin1Char('z')));
        QVERIFY(seen.found);
        QCOMPARE(seen.title, QStringLiteral("T itle"));
        // The cut text is exactly the bound long, with the start of the reply kept.
        QCOMPARE(seen.text.size(), PromptsDialog::MaxTextChars);
        QVERIFY(seen.text.startsWith(QLatin1String("503 zzz")));
    }
};

QTEST_MAIN(TestPromptsDialog)
#include "test_prompts_dialog.moc"
