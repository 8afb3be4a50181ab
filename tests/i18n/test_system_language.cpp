// The interface language code and English name from POSIX locale names, and the Windows-1251 conversion of the files.
#include "platform/SystemLanguage.h"
#include "platform/TextCodec.h"

#include <QtTest>

// Each test is independent and reads no files. Locale names go straight into SystemLanguage,
// except in environment(), which changes the process environment and puts it back. The codec
// checks build their own byte strings.
class TestSystemLanguage : public QObject
{
    Q_OBJECT

private slots:
    void code_data();
    void code();
    void environment();
    void windows1251RoundTrip();
    void utf8OrWindows1251();
};

// The name column does not follow the code column: pt_BR falls back to ENG but still names
// Portuguese. So englishName reports the system's language, not the interface language. Only C,
// C.UTF-8, POSIX and the empty string give an empty name.
void TestSystemLanguage::code_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    struct Row
    {
        const char *tag, *locale, *code, *name;
    };
    const Row rows[] = {
        // Each shipped language, whatever the territory, codeset or modifier.
        {"ru", "ru_RU.UTF-8", "RUS", "Russian"},
        {"ru bare", "ru", "RUS", "Russian"},
        {"ru_UA", "ru_UA.UTF-8", "RUS", "Russian"},
        {"en_US", "en_US.UTF-8", "ENG", "English"},
        {"en_GB", "en_GB.ISO-8859-1", "ENG", "English"},
        {"en_AU", "en_AU", "ENG", "English"},
        {"de", "de_DE@euro", "DEU", "German"},
        {"de_AT", "de_AT.UTF-8", "DEU", "German"},
        {"de_CH", "de_CH.UTF-8", "DEU", "German"},
        {"fr", "fr_FR.UTF-8", "FRE", "French"},
        {"fr_CA", "fr_CA.UTF-8", "FRE", "French"},
        {"uk", "uk_UA.UTF-8", "UKR", "Ukrainian"},
        {"bg", "bg_BG.UTF-8", "BUL", "Bulgarian"},
        {"it", "it_IT.UTF-8", "ITA", "Italian"},
        {"it_CH", "it_CH.UTF-8", "ITA", "Italian"},
        // Every other language, and a system that names none, gets English.
        {"pt_BR", "pt_BR.UTF-8", "ENG", "Portuguese"},
        {"be", "be_BY.UTF-8", "ENG", "Belarusian"},
        {"not in the table", "eo_XX.UTF-8", "ENG", "Esperanto"},
        {"C", "C", "ENG", ""},
        {"C.UTF-8", "C.UTF-8", "ENG", ""},
        {"POSIX", "POSIX", "ENG", ""},
        {"empty", "", "ENG", ""},
    };
    // The table is plain ASCII, so the Latin-1 conversion keeps each string as written.
    for (const Row &r : rows) {
        QTest::newRow(r.tag) << QString::fromLatin1(r.locale) << QString::fromLatin1(r.code)
                             << QString::fromLatin1(r.name);
    }
}

void TestSystemLanguage::code()
{
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QFETCH(QString, name);
    // These are the overloads that take the locale name as an argument, so no environment variable
    // is read here.
    QCOMPARE(SystemLanguage::threeLetterCode(locale), code);
    QCOMPARE(SystemLanguage::englishName(locale), name);
}

// The three variables are saved before any change and written back at the end, so later tests see
// the values the process started with.
void TestSystemLanguage::environment()
{
    const QByteArray savedAll = qgetenv("LC_ALL");
    const QByteArray savedMessages = qgetenv("LC_MESSAGES");
    const QByteArray savedLang = qgetenv("LANG");
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; an empty variable counts as unset.
    qputenv("LANG", "ru_RU.UTF-8");
    // LC_MESSAGES is set to empty rather than unset. Once LC_ALL is removed below, RUS can only
    // come from LANG if the empty value is skipped.
    qputenv("LC_MESSAGES", "");
    qputenv("LC_ALL", "en_GB.UTF-8");
    QCOMPARE(SystemLanguage::threeLetterCode(), QStringLiteral("ENG"));
    qunsetenv("LC_ALL");
    QCOMPARE(SystemLanguage::threeLetterCode(), QStringLiteral("RUS"));
    QCOMPARE(SystemLanguage::englishName(), QStringLiteral("Russian"));
    qputenv("LC_MESSAGES", "de_DE.UTF-8");
    QCOMPARE(SystemLanguage::threeLetterCode(), QStringLiteral("DEU"));
    // A variable of higher rank wins even when it names English, over a Russian LANG.
    qputenv("LC_MESSAGES", "en_US.UTF-8");
    QCOMPARE(SystemLanguage::threeLetterCode(), QStringLiteral("ENG"));
    // An empty saved value sets the variable to empty rather than unsetting it, which the lookup
    // treats as unset.
    qputenv("LC_ALL", savedAll);
    qputenv("LC_MESSAGES", savedMessages);
    qputenv("LANG", savedLang);
}

void TestSystemLanguage::windows1251RoundTrip()
{
    // Ё, №, the guillemets and the Ukrainian letters lie outside the basic Cyrillic block, yet
    // each must still get its own single byte.
    const QString text = QStringLiteral("Доброе утро! Ёжик, №5, «Київ» ґ");
    const QByteArray bytes = TextCodec::toWindows1251(text);
    QCOMPARE(bytes.size(), text.size()); // one byte per character
    QCOMPARE(static_cast<unsigned char>(bytes.at(0)), 0xC4u);
    QCOMPARE(TextCodec::fromWindows1251(bytes), text);
    // The euro sign has a byte in Windows-1251. A character without one becomes a single '?', even
    // the emoji, which takes two UTF-16 units.
    QCOMPARE(TextCodec::toWindows1251(QStringLiteral("a€漢😀b")), QByteArray("a\x88??b"));
    QCOMPARE(TextCodec::fromWindows1251(QByteArray("a\x98z")), QStringLiteral("a\uFFFDz")); // 0x98 is unassigned
}

void TestSystemLanguage::utf8OrWindows1251()
{
    const QString text = QStringLiteral("[Form1]\nmN1=Выход\n");
    // UTF-8 without and with the mark decodes to the same text, with the mark dropped. Bytes that
    // are not valid UTF-8 decode as Windows-1251.
    QCOMPARE(TextCodec::decodeFile(text.toUtf8()), text);
    QCOMPARE(TextCodec::decodeFile("\xEF\xBB\xBF" + text.toUtf8()), text);
    QCOMPARE(TextCodec::decodeFile(TextCodec::toWindows1251(text)), text);
    QVERIFY(TextCodec::isValidUtf8("plain ascii"));
    // A lone lead byte is an unfinished sequence, so it is not valid UTF-8.
    QVERIFY(!TextCodec::isValidUtf8("\xC2"));
}

QTEST_GUILESS_MAIN(TestSystemLanguage)
#include "test_system_language.moc"
