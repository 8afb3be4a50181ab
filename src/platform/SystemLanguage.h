// The system language as the program names it: a three-letter code ("RUS", "ENU", ...) and an English name.
#pragma once

#include <QString>

class SystemLanguage
{
public:
    /// The locale name of the environment: the first non-empty of LC_ALL, LC_MESSAGES, LANG.
    static QString localeName();
    /// The interface language code of the environment's locale; "RUS" under LANG=ru_RU.UTF-8.
    static QString threeLetterCode();
    /// The English name of the environment's language ("Russian", "English"), empty for C/POSIX.
    static QString englishName();

    /// The interface language code of a POSIX locale name such as "ru_RU.UTF-8", "en_GB" or "de_AT@euro":
    /// ru RUS, en ENG, fr FRE, de DEU, uk UKR, bg BUL, it ITA, whatever the territory. Any other language, and
    /// a name that gives none (empty, "C", "POSIX"), is ENG: the program ships no file for it.
    static QString threeLetterCode(const QString &posixLocale);
    /// The English name of the language of a POSIX locale name, empty for C/POSIX or an unknown language.
    static QString englishName(const QString &posixLocale);
};
