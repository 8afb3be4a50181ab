// The command line: help and version answer and end, anything else is refused with status 2.
#include "app/CommandLine.h"

#include <QTest>

// Each row from answers_data names the arguments and the answer expected for them, and answers
// runs CommandLine::read once per row.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    // start true stands for the normal launch; for those rows only start and status are checked
    // later.
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("toStandardError");
    QTest::addColumn<QString>("textStart");

    const QString usage = QStringLiteral("Usage: Veltrane");
    // The version answer is one whole line built from the VELTRANE_VERSION macro, so rows compare
    // it in full, newline included.
    const QString version = QStringLiteral("Veltrane ") + QLatin1String(VELTRANE_VERSION) + QLatin1Char('\n');
    QTest::newRow("none: the normal start") << QStringList{} << true << 0 << false << QString();
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << false << 0 << false << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << false << 0 << false << usage;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false << 0 << false << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << false << 0 << false << version;
    // With two known requests the first one decides, so "--version" then "--help" gives the
    // version line.
    QTest::newRow("the first request wins")
        << QStringList{QStringLiteral("--version"), QStringLiteral("--help")} << false << 0 << false << version;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << false << 2 << true
                                    << QStringLiteral("Veltrane: unknown argument \"--bogus\"");
    // Only the prefix is given here, since the quoted argument that follows is not checked in this
    // row.
    QTest::newRow("a plain argument, such as a file") << QStringList{QStringLiteral("notes.rtf")} << false << 2 << true
                                                      << QStringLiteral("Veltrane: unknown argument");
    // An unknown argument refuses the whole line with status 2, even after a valid "--help".
    QTest::newRow("an unknown one spoils a request for help")
        << QStringList{QStringLiteral("--help"), QStringLiteral("-x")} << false << 2 << true
        << QStringLiteral("Veltrane: unknown argument \"-x\"");
    // An empty argument is still refused and is shown as two quotes.
    QTest::newRow("an empty argument") << QStringList{QString()} << false << 2 << true
                                       << QStringLiteral("Veltrane: unknown argument \"\"");
    QTest::newRow("Qt's own options are not taken either")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << false << 2 << true
        << QStringLiteral("Veltrane: unknown argument \"-platform\"");
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, start);
    QFETCH(int, status);
    QFETCH(bool, toStandardError);
    QFETCH(QString, textStart);

    // The lists hold no program name, so read is given the arguments alone.
    const CommandLine::Answer answer = CommandLine::read(arguments);
    QCOMPARE(answer.start, start);
    QCOMPARE(answer.status, status);
    if (start)
        return;
    QCOMPARE(answer.toStandardError, toStandardError);
    // On failure the full answer text is printed.
    QVERIFY2(answer.text.startsWith(textStart), qPrintable(answer.text));
    QVERIFY(answer.text.endsWith(QLatin1Char('\n')));
    // A refusal is one line, whatever the argument holds.
    if (toStandardError)
        QCOMPARE(answer.text.count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
