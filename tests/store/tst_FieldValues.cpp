// What each kind of field holds: written values, the table file's form read back, and ordering.
#include "platform/Failure.h"
#include "store/FieldValues.h"

#include <QtTest>

// Registers FieldDef with Qt's meta-type system, which QTest::addColumn<FieldDef> and QFETCH need
// in order to carry a field definition in a data row.
Q_DECLARE_METATYPE(FieldDef)

namespace {

// The third member caps a String field's length: the "string cut to its size" row expects
// "abcdefgh" to be held as "abcde". The Memo below has 0 and still keeps all 300 characters.
const FieldDef kShortString{"Name", FieldType::String, 5};
const FieldDef kMemo{"Info", FieldType::Memo, 0};
const FieldDef kInteger{"Tip", FieldType::Integer, 0};
const FieldDef kBoolean{"Repeat", FieldType::Boolean, 0};
const FieldDef kDate{"Data", FieldType::Date, 0};
const FieldDef kTime{"Time", FieldType::Time, 0};

// A stand-in for "the write is refused": no field ever holds it.
const QVariant kRefused = QVariant(QStringLiteral("<refused>"));

} // namespace

// Each *_data slot builds a table of rows, and the slot of the same name without the suffix runs
// once per row. It fetches the columns and checks one FieldValues function against them.
class TestFieldValues : public QObject
{
    Q_OBJECT

private slots:
    void written_data();
    void written();
    void readFromFile_data();
    void readFromFile();
    void fileFormRoundTrip_data();
    void fileFormRoundTrip();
    void ordering_data();
    void ordering();
};

// Describes what FieldValues::toField makes of a value written to a field. A row whose "held" is
// kRefused expects a Failure instead of a value.
void TestFieldValues::written_data()
{
    QTest::addColumn<FieldDef>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("held"); // kRefused: the write throws

    QTest::newRow("string cut to its size") << kShortString << QVariant("abcdefgh") << QVariant("abcde");
    // An empty string is held as a null QVariant rather than as "", so empty text and no value
    // look the same once written.
    QTest::newRow("empty string empties") << kShortString << QVariant("") << QVariant();
    QTest::newRow("boolean into string") << kShortString << QVariant(true) << QVariant("True");
    QTest::newRow("memo keeps everything") << kMemo << QVariant(QString(300, 'x')) << QVariant(QString(300, 'x'));
    QTest::newRow("date into memo") << kMemo << QVariant(QDate(2026, 3, 4)) << QVariant("2026-03-04");
    QTest::newRow("null empties") << kInteger << QVariant() << QVariant();
    QTest::newRow("integer from text") << kInteger << QVariant(" 42 ") << QVariant(qint64(42));
    QTest::newRow("integer from blank text") << kInteger << QVariant("  ") << QVariant();
    // A double is rounded, not truncated: 2.6 becomes 3, where truncation would give 2.
    QTest::newRow("integer rounds a double") << kInteger << QVariant(2.6) << QVariant(qint64(3));
    QTest::newRow("integer refuses words") << kInteger << QVariant("forty") << kRefused;
    QTest::newRow("boolean from True") << kBoolean << QVariant("True") << QVariant(true);
    QTest::newRow("boolean from 0") << kBoolean << QVariant("0") << QVariant(false);
    QTest::newRow("boolean refuses words") << kBoolean << QVariant("yes") << kRefused;
    // 2 is read as true, so a number is not held to being exactly 0 or 1.
    QTest::newRow("boolean from integer") << kBoolean << QVariant(2) << QVariant(true);
    QTest::newRow("date keeps a date-time's date")
        << kDate << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6))) << QVariant(QDate(2026, 3, 4));
    QTest::newRow("date from ISO text") << kDate << QVariant("2012-09-12") << QVariant(QDate(2012, 9, 12));
    QTest::newRow("invalid date empties") << kDate << QVariant(QDate()) << QVariant();
    // 20120912 is refused even though its digits spell a date. Of the rows shown, a Date field
    // takes only a date, a date-time or ISO text.
    QTest::newRow("date refuses a number") << kDate << QVariant(20120912) << kRefused;
    // Milliseconds are dropped: 09:05:07.999 is held as 09:05:07.
    QTest::newRow("time to the second") << kTime << QVariant(QTime(9, 5, 7, 999)) << QVariant(QTime(9, 5, 7));
    QTest::newRow("time keeps a date-time's time")
        << kTime << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6))) << QVariant(QTime(5, 6));
    QTest::newRow("time from short-hour text") << kTime << QVariant("9:05:00") << QVariant(QTime(9, 5));
    QTest::newRow("time refuses a number") << kTime << QVariant(905) << kRefused;
}

// If toField returns, the row must not expect a refusal, and the value it got is printed when it
// did. If toField throws, the row must expect one, and the Failure text must contain the field's
// name so the message says which field was refused.
void TestFieldValues::written()
{
    QFETCH(FieldDef, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, held);
    try {
        const QVariant got = FieldValues::toField(field, value);
        QVERIFY2(held != kRefused, qPrintable(got.toString()));
        QCOMPARE(got, held);
    } catch (const Failure &f) {
        QVERIFY2(held == kRefused, qPrintable(f.text()));
        QVERIFY2(f.text().contains(field.name), qPrintable(f.text()));
    }
}

// Unlike written(), a stored value that cannot be read becomes empty rather than an error: "abc"
// in an integer column, "later" in a time column, and the impossible date 2026-02-30 all give a
// null QVariant.
void TestFieldValues::readFromFile_data()
{
    QTest::addColumn<FieldDef>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("held");

    QTest::newRow("NULL is empty") << kInteger << QVariant() << QVariant();
    QTest::newRow("integer column holding text") << kInteger << QVariant("abc") << QVariant();
    // Surrounding spaces and upper case are both accepted when a boolean is stored as text.
    QTest::newRow("boolean stored as text") << kBoolean << QVariant(" TRUE ") << QVariant(true);
    QTest::newRow("boolean stored as 0") << kBoolean << QVariant(qint64(0)) << QVariant(false);
    QTest::newRow("time without seconds") << kTime << QVariant("14:29") << QVariant(QTime(14, 29));
    QTest::newRow("not a time") << kTime << QVariant("later") << QVariant();
    QTest::newRow("not a date") << kDate << QVariant("2026-02-30") << QVariant();
}

// There is no try here, so any exception fails the row: fromFile is expected never to throw on
// these stored values.
void TestFieldValues::readFromFile()
{
    QFETCH(FieldDef, field);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, held);
    QCOMPARE(FieldValues::fromFile(field, stored), held);
}

// The "stored" column is the table file's form. Booleans go in as the integer 1, dates as ISO
// text, and times as zero-padded hh:mm:ss.
void TestFieldValues::fileFormRoundTrip_data()
{
    QTest::addColumn<FieldDef>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("string") << kShortString << QVariant("Жанна") << QVariant("Жанна");
    QTest::newRow("integer") << kInteger << QVariant(qint64(-7)) << QVariant(qint64(-7));
    QTest::newRow("boolean") << kBoolean << QVariant(true) << QVariant(qint64(1));
    QTest::newRow("date") << kDate << QVariant(QDate(2012, 9, 12)) << QVariant("2012-09-12");
    QTest::newRow("time") << kTime << QVariant(QTime(7, 8, 9)) << QVariant("07:08:09");
    QTest::newRow("empty") << kDate << QVariant() << QVariant();
}

// Both directions are checked: toFile must give the stored form, and fromFile must turn that form
// back into exactly the original value. An empty value stays empty both ways.
void TestFieldValues::fileFormRoundTrip()
{
    QFETCH(FieldDef, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QCOMPARE(FieldValues::toFile(field, value), stored);
    QCOMPARE(FieldValues::fromFile(field, stored), value);
}

// "order" is the expected sign of compare(field, a, b): -1 when a sorts first, 0 when equal, 1
// when a sorts after b.
void TestFieldValues::ordering_data()
{
    QTest::addColumn<FieldDef>("field");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<int>("order");

    // A null sorts before every value, even a negative integer such as -5.
    QTest::newRow("empty before any value") << kInteger << QVariant() << QVariant(qint64(-5)) << false << -1;
    QTest::newRow("two empties are equal") << kDate << QVariant() << QVariant() << false << 0;
    // Integers compare numerically, so 10 comes after 9, where comparing the text "10" with "9"
    // would put 10 first.
    QTest::newRow("integers by value, not text")
        << kInteger << QVariant(qint64(10)) << QVariant(qint64(9)) << false << 1;
    // With case counted, lowercase 'a' sorts after uppercase 'B'. The next row ignores case and
    // gets the opposite order.
    QTest::newRow("case counts") << kShortString << QVariant("a") << QVariant("B") << false << 1;
    QTest::newRow("case ignored") << kShortString << QVariant("a") << QVariant("B") << true << -1;
    QTest::newRow("false before true") << kBoolean << QVariant(false) << QVariant(true) << false << -1;
    QTest::newRow("dates") << kDate << QVariant(QDate(2026, 1, 2)) << QVariant(QDate(2025, 12, 31)) << false << 1;
    QTest::newRow("equal times") << kTime << QVariant(QTime(9, 0)) << QVariant(QTime(9, 0)) << false << 0;
}

// Swapping the arguments must negate the result, which checks that compare is antisymmetric; for
// equal rows -0 is still 0.
void TestFieldValues::ordering()
{
    QFETCH(FieldDef, field);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, caseInsensitive);
    QFETCH(int, order);
    QCOMPARE(FieldValues::compare(field, a, b, caseInsensitive), order);
    QCOMPARE(FieldValues::compare(field, b, a, caseInsensitive), -order);
}

// Builds a main() on QCoreApplication, with no GUI, that runs every private slot. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFieldValues)
#include "tst_FieldValues.moc"
