/*
 * Maps the language menu's codes to Qt language names and keeps at most one Qt translator
 * installed in the application. It owns that translator through a static pointer.
 */
#include "i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

QTranslator *QtTranslations::s_installed = nullptr;

namespace {

struct CodeLanguage
{
    const char *code;
    const char *language;
};

// The languages of the language menu.
const CodeLanguage kLanguages[] = {
    {"RUS", "ru"}, {"ENG", "en"}, {"FRE", "fr"}, {"DEU", "de"}, {"UKR", "uk"}, {"BUL", "bg"}, {"ITA", "it"},
};

} // namespace

QString QtTranslations::languageOf(const QString &code)
{
    for (const CodeLanguage &l : kLanguages) {
        // The comparison ignores case, so "eng" also matches; the table holds seven codes.
        if (code.compare(QLatin1String(l.code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(l.language);
    }
    return {};
}

bool QtTranslations::install(const QString &code, const QString &folder)
{
    // The old translator is removed first, so any later failure leaves Qt's English texts rather
    // than the previous language.
    if (s_installed) {
        QCoreApplication::removeTranslator(s_installed);
        delete s_installed;
        s_installed = nullptr;
    }
    const QString language = languageOf(code);
    if (language.isEmpty())
        return false;
    // The unique_ptr deletes the translator on either failed return. release() hands it to
    // s_installed only once it is installed.
    auto translator = std::make_unique<QTranslator>();
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QStringLiteral("qt_") + language, dir))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    s_installed = translator.release();
    return true;
}
