// Qt's own texts follow the interface language, and a later language replaces the earlier one.
#include "i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>

namespace {

// Returns Qt's translation of QLineEdit's undo entry, or "&Undo" itself when no installed
// translator covers it. Equality with "&Undo" therefore means no Qt translation is active.
QString undo()
{
    return QCoreApplication::translate("QLineEdit", "&Undo");
}

} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an LC_ALL locale and a code with the expected Qt language name. An empty name
    // means no Qt translation applies to that code.
    void languageOfCodes_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::newRow("menu language") << QByteArray("ru_RU.UTF-8") << "RUS"
                                       << "ru";
        QTest::newRow("menu language, not the system's") << QByteArray("ru_RU.UTF-8") << "ITA"
                                                         << "it";
        // PTB maps to no language even when the system locale is Brazilian Portuguese.
        QTest::newRow("a code of an earlier system mapping") << QByteArray("pt_BR.UTF-8") << "PTB"
                                                             << "";
        QTest::newRow("another system's code") << QByteArray("ru_RU.UTF-8") << "PTB"
                                               << "";
        QTest::newRow("no code") << QByteArray("C") << ""
                                 << "";
    }

    void languageOfCodes()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, code);
        QFETCH(QString, language);
        // LC_ALL is set only around the call, so the locale of a row cannot leak into later rows.
        const QByteArray before = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        const QString got = QtTranslations::languageOf(code);
        qputenv("LC_ALL", before);
        QCOMPARE(got, language);
    }

    void everyInterfaceLanguageHasItsOwnQtTexts()
    {
        // Each of the seven languages installs a translation of its own: no language falls back to English or
        // borrows another's (Bulgarian showing Russian, say).
        QHash<QString, QString> codeOfText;
        for (const char *c : {"RUS", "ENG", "FRE", "DEU", "UKR", "BUL", "ITA"}) {
            const QString code = QString::fromLatin1(c);
            // Qt's texts are English already: its English catalogue may hold nothing to install.
            const bool installed = QtTranslations::install(code);
            const QString text = undo();
            if (code == QLatin1String("ENG")) {
                QCOMPARE(text, QStringLiteral("&Undo"));
            } else {
                QVERIFY2(installed,
                         qPrintable(code + QStringLiteral(": Qt's translation is missing (qt6-translations-l10n)")));
                QVERIFY2(text != QStringLiteral("&Undo"), qPrintable(code));
            }
            // Each text is mapped to the code that produced it, and a repeated text means two
            // languages share one translation.
            QVERIFY2(!codeOfText.contains(text), qPrintable(code + QLatin1Char(' ') + codeOfText.value(text)));
            codeOfText.insert(text, code);
        }
        // Installing a code without a translation returns Qt to English, which the next test
        // expects at its start.
        QtTranslations::install(QStringLiteral("XYZ"));
    }

    void installedTranslationFollowsTheLanguage()
    {
        QCOMPARE(undo(), QStringLiteral("&Undo"));
        QVERIFY2(QtTranslations::install(QStringLiteral("RUS")),
                 "Qt's Russian translation is missing (scripts/packages.txt: qt6-translations-l10n)");
        const QString russian = undo();
        QVERIFY2(russian != QStringLiteral("&Undo"), qPrintable(russian));
        // Another language replaces it; one without a translation leaves Qt's English.
        QVERIFY(QtTranslations::install(QStringLiteral("DEU")));
        QVERIFY(undo() != russian);
        QVERIFY(undo() != QStringLiteral("&Undo"));
        // install returns false for an unknown code and also drops the earlier translator, as the
        // next comparison shows.
        QVERIFY(!QtTranslations::install(QStringLiteral("XYZ")));
        QCOMPARE(undo(), QStringLiteral("&Undo"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
