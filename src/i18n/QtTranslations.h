// Qt's own texts (a line edit's context menu, standard buttons) in the interface language.
#pragma once

#include <QString>

class QTranslator;

class QtTranslations
{
public:
    /// The two-letter language of an interface language code of the language menu ("RUS" -> "ru"); empty for
    /// any other code (one a settings file names), which leaves Qt's texts in English.
    static QString languageOf(const QString &code);

    /// Installs the translations of Qt (qt_<language>.qm from Qt's translations folder, or `folder` when
    /// given) for the interface language `code`, in place of any installed before; with none for that
    /// language, Qt speaks English again. True when a translation is installed.
    static bool install(const QString &code, const QString &folder = {});

private:
    static QTranslator *s_installed;
};
