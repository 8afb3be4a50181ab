/*
 * Reads the environment's locale name and turns it into either the program's interface language
 * code or an English language name. Both conversions go through split, which drops the modifier
 * and codeset and separates the language from the territory. The code lookup ignores the territory
 * and falls back to ENG. The name lookup asks QLocale and gives empty text for C, POSIX or an
 * unknown language.
 */
#include "platform/SystemLanguage.h"

#include <QLocale>

#include <cstdlib>

namespace {

struct Split
{
    QString language;  // lower case, "ru"
    QString territory; // upper case, "RU", may be empty
};

// Example: " de_AT.UTF-8@euro" is trimmed, then cut at '@' to "de_AT.UTF-8", then cut at '.' to
// "de_AT", which gives {"de", "AT"}.
Split split(const QString &posixLocale)
{
    QString name = posixLocale.trimmed();
    const qsizetype modifier = name.indexOf(QLatin1Char('@'));
    if (modifier >= 0)
        name.truncate(modifier);
    const qsizetype codeset = name.indexOf(QLatin1Char('.'));
    if (codeset >= 0)
        name.truncate(codeset);
    // C and POSIX name no language, so both parts stay empty and threeLetterCode falls through to
    // ENG.
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return {name.toLower(), {}};
    return {name.left(underscore).toLower(), name.mid(underscore + 1).toUpper()};
}

struct Entry
{
    const char *language;
    const char *code;
};

// The interface languages the program ships; the system's language picks one of them.
constexpr Entry kCodes[] = {
    {"ru", "RUS"}, {"en", "ENG"}, {"fr", "FRE"}, {"de", "DEU"}, {"uk", "UKR"}, {"bg", "BUL"}, {"it", "ITA"},
};

// Every other language, and a system that names none, gets English.
constexpr const char *kOtherCode = "ENG";

} // namespace

QString SystemLanguage::localeName()
{
    // The order gives LC_ALL priority over LC_MESSAGES and LC_MESSAGES over LANG, and a variable
    // that is set but empty is skipped.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return QString::fromLocal8Bit(value);
    }
    return {};
}

QString SystemLanguage::threeLetterCode()
{
    return threeLetterCode(localeName());
}

QString SystemLanguage::englishName()
{
    return englishName(localeName());
}

QString SystemLanguage::threeLetterCode(const QString &posixLocale)
{
    const Split parts = split(posixLocale);
    for (const Entry &e : kCodes) {
        if (parts.language == QLatin1String(e.language))
            return QString::fromLatin1(e.code);
    }
    return QString::fromLatin1(kOtherCode);
}

QString SystemLanguage::englishName(const QString &posixLocale)
{
    const Split parts = split(posixLocale);
    if (parts.language.isEmpty())
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(parts.language);
    // Either result means the code names no real language, so the English name stays empty rather
    // than becoming "C" or a placeholder.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    return QLocale::languageToString(language);
}
