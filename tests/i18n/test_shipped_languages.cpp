// The language files shipped beside the program: complete, really translated, arguments kept, read back whole.
#include "files/IniFile.h"
#include "i18n/LanguageFiles.h"
#include "i18n/LanguageTexts.h"
#include "platform/TextCodec.h"

#include "TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

using Section = LanguageTexts::Section;

// The folder of shipped files beside the built program (CMake copies them there).
const QString kShippedDir = QStringLiteral(VELTRANE_SHIPPED_LANG_DIR);

const QStringList kCodes = {QStringLiteral("RUS"), QStringLiteral("ENG"), QStringLiteral("FRE"), QStringLiteral("DEU"),
                            QStringLiteral("UKR"), QStringLiteral("BUL"), QStringLiteral("ITA")};

QString shippedFile(const QString &code)
{
    return kShippedDir + QLatin1Char('/') + code + QStringLiteral(".ini");
}

QStringList keysOf(Section section)
{
    QStringList keys;
    for (const LanguageTexts::Key &k : LanguageTexts(section).keys())
        keys << k.key;
    return keys;
}

QString sectionName(Section section)
{
    return LanguageTexts(section).sectionName();
}

bool isCyrillic(QChar c)
{
    return c.script() == QChar::Script_Cyrillic;
}

// Placeholders a text hands to a formatting call: printf's (%s, %d, %5.2f, %%) and Qt's (%1 .. %99, %L1).
QStringList formatArguments(const QString &text)
{
    static const QRegularExpression placeholder(
        QStringLiteral("%(?:L\\d{1,2}|[-+#0]*\\d*(?:\\.\\d+)?[a-zA-Z%]|\\d{1,2})"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

// Letters that belong to Russian but not to the language, so a text that has one was left in Russian (or mixed).
QString lettersNotOf(const QString &code)
{
    if (code == QLatin1String("UKR"))
        return QStringLiteral("ыэёъЫЭЁЪ");
    if (code == QLatin1String("BUL"))
        return QStringLiteral("ыэёіїєґЫЭЁІЇЄҐ");
    return {};
}

// Texts that are spelled the same in Russian and in the language: the places the two spell alike, and a few
// words that both languages share. Any other text equal to the Russian one was left untranslated.
QSet<QString> spelledAsInRussian(const QString &code)
{
    if (code == QLatin1String("UKR"))
        return {QStringLiteral("HongKong"),    QStringLiteral("Shanghai"), QStringLiteral("Moscow"),
                QStringLiteral("London"),      QStringLiteral("Zurich"),   QStringLiteral("Paris"),
                QStringLiteral("Chicago"),     QStringLiteral("NewYork"),  QStringLiteral("Label14"),
                QStringLiteral("Label7"),      QStringLiteral("Label8"),   QStringLiteral("mN25"),
                QStringLiteral("LabeledEdit2")};
    if (code == QLatin1String("BUL"))
        return {QStringLiteral("Tokyo"),         QStringLiteral("Singapore"), QStringLiteral("Shanghai"),
                QStringLiteral("Moscow"),        QStringLiteral("London"),    QStringLiteral("Zurich"),
                QStringLiteral("Paris"),         QStringLiteral("Chicago"),   QStringLiteral("Label14"),
                QStringLiteral("Label7"),        QStringLiteral("Label8"),    QStringLiteral("Day3"),
                QStringLiteral("VersionCaption")};
    return {};
}

} // namespace

class TestShippedLanguages : public QObject
{
    Q_OBJECT

private slots:
    void eachLanguage_data();
    void fileHoldsEveryKeyAndNothingElse();
    void fileHoldsEveryKeyAndNothingElse_data() { eachLanguage_data(); }
    void textsAreTranslated();
    void textsAreTranslated_data() { eachLanguage_data(); }
    void programReadsTheShippedTexts();
    void programReadsTheShippedTexts_data() { eachLanguage_data(); }
    void checksCatchWhatTheyLookFor();
};

void TestShippedLanguages::eachLanguage_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : kCodes)
        QTest::newRow(qPrintable(code)) << code;
}

void TestShippedLanguages::fileHoldsEveryKeyAndNothingElse()
{
    QFETCH(QString, code);
    QFile file(shippedFile(code));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    // Written as the program writes a new file: UTF-8 without a mark (the Latin languages need letters that
    // Windows-1251 does not have).
    QVERIFY(TextCodec::isValidUtf8(bytes));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));

    const IniFile ini(file.fileName());
    for (const Section section : {Section::Form1, Section::AboutBox}) {
        const QString name = sectionName(section);
        QStringList inFile = ini.keys(name);
        QStringList wanted = keysOf(section);
        QCOMPARE(QSet<QString>(inFile.begin(), inFile.end()).size(), inFile.size()); // no key twice
        inFile.sort();
        wanted.sort();
        QCOMPARE(inFile, wanted);
    }
    // Nothing outside the two sections: a key before the first section or a third section is read by nobody.
    const QString text = QString::fromUtf8(bytes);
    QStringList sections;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1Char('[')))
            sections << l;
        else
            QVERIFY2(l.isEmpty() || !sections.isEmpty(), qPrintable(l));
    }
    QCOMPARE(sections, QStringList({QStringLiteral("[Form1]"), QStringLiteral("[AboutBox]")}));
}

void TestShippedLanguages::textsAreTranslated()
{
    QFETCH(QString, code);
    const IniFile ini(shippedFile(code));
    const QString foreign = lettersNotOf(code);
    const QSet<QString> alike = spelledAsInRussian(code);
    const bool cyrillicLanguage
        = code == QLatin1String("RUS") || code == QLatin1String("UKR") || code == QLatin1String("BUL");
    for (const Section section : {Section::Form1, Section::AboutBox}) {
        for (const LanguageTexts::Key &k : LanguageTexts(section).keys()) {
            const QString value = ini.readString(sectionName(section), k.key, {});
            const QString russian = k.defaultText.trimmed(); // a read drops the blanks at the ends
            const QString where = code + QLatin1Char(' ') + k.key + QStringLiteral(": ") + value;
            QVERIFY2(!value.isEmpty(), qPrintable(where));
            QCOMPARE(formatArguments(value), formatArguments(russian));
            if (code == QLatin1String("RUS")) {
                QCOMPARE(value, russian);
                continue;
            }
            if (!cyrillicLanguage) {
                QVERIFY2(std::none_of(value.begin(), value.end(), isCyrillic), qPrintable(where));
                continue;
            }
            for (const QChar c : foreign)
                QVERIFY2(!value.contains(c), qPrintable(where + QStringLiteral(" (") + c + QLatin1Char(')')));
            QVERIFY2(value != russian || alike.contains(k.key), qPrintable(where + QStringLiteral(" (as in Russian)")));
            QVERIFY2(value == russian || !alike.contains(k.key), qPrintable(where + QStringLiteral(" (listed alike)")));
        }
    }
}

void TestShippedLanguages::programReadsTheShippedTexts()
{
    // A fresh program folder with the shipped folder beside the program: the first start of each language shows
    // the shipped texts, and its save writes them into the program's own copy, never into the shipped file.
    QFETCH(QString, code);
    TempAppDir dir;
    QVERIFY(QDir(dir.appDir()).mkdir(QStringLiteral("lang")));
    QVERIFY(QFile::copy(shippedFile(code), dir.path(QStringLiteral("lang/") + code + QStringLiteral(".ini"))));
    const QByteArray shippedBytes = dir.read(QStringLiteral("lang/") + code + QStringLiteral(".ini"));
    const IniFile shipped(shippedFile(code));

    LanguageTexts form1(Section::Form1);
    LanguageFiles::loadLanguage(dir.appDir(), code, form1, nullptr);
    LanguageTexts about(Section::AboutBox);
    LanguageFiles::loadAbout(dir.appDir(), code, about, nullptr);
    for (LanguageTexts *texts : {&form1, &about}) {
        for (const LanguageTexts::Key &k : texts->keys())
            QCOMPARE(texts->text(k.key).trimmed(), shipped.readString(texts->sectionName(), k.key, {}));
    }

    LanguageFiles::saveLanguage(dir.appDir(), code, form1, nullptr);
    QCOMPARE(dir.read(QStringLiteral("lang/") + code + QStringLiteral(".ini")), shippedBytes);
    const IniFile own(dir.path(code + QStringLiteral(".ini")));
    for (const LanguageTexts::Key &k : form1.keys())
        QCOMPARE(own.readString(QStringLiteral("Form1"), k.key, {}),
                 shipped.readString(QStringLiteral("Form1"), k.key, {}));
}

void TestShippedLanguages::checksCatchWhatTheyLookFor()
{
    // The helpers above find what the checks rely on them to find.
    QCOMPARE(formatArguments(QStringLiteral("Через %1 минут, %d из %s (%5.2f%%), %L2")),
             QStringList({QStringLiteral("%%"), QStringLiteral("%1"), QStringLiteral("%5.2f"), QStringLiteral("%L2"),
                          QStringLiteral("%d"), QStringLiteral("%s")}));
    QVERIFY(formatArguments(QStringLiteral("100 % sure")).isEmpty());
    const QString mixed = QStringLiteral("Today Сегодня");
    const QString french = QStringLiteral("Aujourd'hui, à midi");
    QVERIFY(std::any_of(mixed.begin(), mixed.end(), isCyrillic));
    QVERIFY(std::none_of(french.begin(), french.end(), isCyrillic));
}

QTEST_GUILESS_MAIN(TestShippedLanguages)
#include "test_shipped_languages.moc"
