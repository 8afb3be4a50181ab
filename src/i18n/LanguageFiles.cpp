#include "i18n/LanguageFiles.h"

#include "files/IniFile.h"
#include "files/SafeFile.h"
#include "i18n/CaptionBinder.h"
#include "i18n/LanguageTexts.h"
#include "platform/Failure.h"

#include <QDebug>

#include <optional>

namespace {

// The shipped file of a language, when there is one that can be read. A shipped file that cannot be read
// costs its texts only: the program goes on with the user's copy and the built-in texts.
std::optional<IniFile> shippedFile(const QString &appDir, const QString &code)
{
    const QString file = LanguageFiles::shippedPath(appDir, code);
    if (!SafeFile::exists(file))
        return std::nullopt;
    IniFile ini(file);
    try {
        ini.keys(QStringLiteral("Form1"));
    } catch (const Failure &f) {
        qWarning().noquote() << "Veltrane: the shipped language file is not read:" << f.text();
        return std::nullopt;
    }
    return ini;
}

} // namespace

bool LanguageFiles::isPlainCode(const QString &code)
{
    if (code.size() > maxCodeLength)
        return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QString LanguageFiles::path(const QString &appDir, const QString &code)
{
    if (!isPlainCode(code))
        throw Failure(QStringLiteral("\"%1\" is not a language code").arg(code));
    return appDir + code + QStringLiteral(".ini");
}

QString LanguageFiles::shippedPath(const QString &appDir, const QString &code)
{
    if (!isPlainCode(code))
        throw Failure(QStringLiteral("\"%1\" is not a language code").arg(code));
    return appDir + QStringLiteral("lang/") + code + QStringLiteral(".ini");
}

void LanguageFiles::loadLanguage(const QString &appDir, const QString &code, LanguageTexts &form1, QObject *root)
{
    const QString file = path(appDir, code);
    if (!SafeFile::exists(file)) {
        // An empty file now, so a translator finds it; the first save fills it. A folder that refuses it
        // costs nothing here: the texts keep their defaults and the save reports the folder. (A dangling
        // link counts as something there: it is never followed out of the folder.)
        try {
            SafeFile::createNew(file, QByteArray());
        } catch (const Failure &) {}
    }
    const std::optional<IniFile> shipped = shippedFile(appDir, code);
    form1.read(IniFile(file), shipped ? &*shipped : nullptr);
    CaptionBinder::apply(form1, root);
}

void LanguageFiles::saveLanguage(const QString &appDir, const QString &code, LanguageTexts &form1, const QObject *root)
{
    CaptionBinder::collect(form1, root);
    IniFile file(path(appDir, code));
    form1.write(file);
}

void LanguageFiles::loadAbout(const QString &appDir, const QString &code, LanguageTexts &about, QObject *window)
{
    const std::optional<IniFile> shipped = shippedFile(appDir, code);
    about.read(IniFile(path(appDir, code)), shipped ? &*shipped : nullptr);
    CaptionBinder::apply(about, window);
}

void LanguageFiles::saveAbout(const QString &appDir, const QString &code, LanguageTexts &about, const QObject *window)
{
    CaptionBinder::collect(about, window);
    IniFile file(path(appDir, code));
    about.write(file);
}
