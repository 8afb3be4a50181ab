/*
 * Moves the Settings fields to and from section [Form] and copies four of them to and from
 * ProgramValues. The five check marks go through one table of member pointers, which read and
 * write share so that each key stays paired with its field. A save builds the whole entry list and
 * hands it to IniFile in one writeStrings call.
 */
#include "app/Settings.h"

#include "app/ProgramValues.h"
#include "files/IniFile.h"
#include "i18n/LanguageFiles.h"
#include "platform/SystemLanguage.h"

namespace {
const QString kSection = QString::fromLatin1(Settings::section);

QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

// Built once on the first call. The table order N5, N7, N8, N9, N36 is also the order in which
// write() emits the marks.
const std::array<Settings::MenuMark, 5> &Settings::menuMarks()
{
    static const std::array<MenuMark, 5> marks{{{Key::translucent, &Settings::translucent},
                                                {Key::fixedPosition, &Settings::fixedPosition},
                                                {Key::startWithSession, &Settings::startWithSession},
                                                {Key::activeMarketsOnly, &Settings::activeMarketsOnly},
                                                {Key::voiceAlerts, &Settings::voiceAlerts}}};
    return marks;
}

Settings::Settings() : language(SystemLanguage::threeLetterCode())
{
    // A system code that is not a plain code is cleared rather than kept.
    if (!LanguageFiles::isPlainCode(language))
        language.clear();
}

void Settings::read(const IniFile &file)
{
    // Each read passes the member's current value as its fallback, so a missing key changes
    // nothing.
    lastGreetingDate = file.readDate(kSection, key(Key::lastGreetingDate), lastGreetingDate);
    left = file.readInteger(kSection, key(Key::left), left);
    top = file.readInteger(kSection, key(Key::top), top);
    for (const MenuMark &mark : menuMarks())
        this->*mark.value = file.readBool(kSection, key(mark.key), this->*mark.value);
    backupDir = file.readString(kSection, key(Key::backupDir), backupDir);
    // The code names a file beside the program: one that is not a plain name ("../../x") is refused.
    const QString code = file.readString(kSection, key(Key::language), language);
    if (LanguageFiles::isPlainCode(code))
        language = code;
    else if (!LanguageFiles::isPlainCode(language))
        language.clear();
    newsLeadMinutes = file.readInteger(kSection, key(Key::newsLeadMinutes), newsLeadMinutes);
}

void Settings::write(IniFile &file) const
{
    // One replacement of the file for the whole save, not one per key (each is a rewrite and a flush to disk).
    QList<QPair<QString, QString>> entries{{key(Key::left), QString::number(left)},
                                           {key(Key::top), QString::number(top)}};
    for (const MenuMark &mark : menuMarks())
        entries.append({key(mark.key), this->*mark.value ? QStringLiteral("1") : QStringLiteral("0")});
    entries.append({{key(Key::language), language},
                    {key(Key::lastGreetingDate), file.dateText(lastGreetingDate)},
                    {key(Key::backupDir), backupDir},
                    {key(Key::newsLeadMinutes), QString::number(newsLeadMinutes)}});
    file.writeStrings(kSection, entries);
}

// Only language, greeting date, backup folder and lead time cross over; position and marks stay in
// Settings.
void Settings::applyTo(ProgramValues &values) const
{
    values.langCode = language;
    values.lastGreetingDate = lastGreetingDate;
    values.backupDir = backupDir;
    values.newsLeadMinutes = newsLeadMinutes;
}

void Settings::takeFrom(const ProgramValues &values)
{
    language = values.langCode;
    lastGreetingDate = values.lastGreetingDate;
    backupDir = values.backupDir;
    newsLeadMinutes = values.newsLeadMinutes;
}
