// The user settings of section [Form] of veltrane.ini: every value with its default, read and written in order.
#pragma once

#include "app/MenuItems.h"

#include <QDate>
#include <QString>

#include <array>

class IniFile;
struct ProgramValues;

struct Settings
{
    static constexpr const char *section = "Form";
    static constexpr const char *fileName = "veltrane.ini";

    /// Screen position of the main window's top-left corner ("Left", "Top"); applied unchanged.
    int left = 200;
    int top = 200;
    /// Check marks of the menu items of the same names (see menuMarks()).
    bool fixedPosition = false;    ///< "Фиксировать положение"
    bool voiceAlerts = true;       ///< "Голосовое оповещение"
    bool translucent = true;       ///< "Делать прозрачным"
    bool startWithSession = false; ///< "Запускать при старте"
    bool activeMarketsOnly = true; ///< "Только активные рынки"
    /// "language": `LangCode`; the system's three-letter code when the key is missing.
    QString language;
    /// "dayTudey": `LastGreetingDate`.
    QDate lastGreetingDate{2012, 1, 1};
    /// "DirBackup": `BackupDir`.
    QString backupDir;
    /// "EcomomMesaage": `NewsLeadMinutes` (-1 no warnings, 0 at the release, else minutes before it).
    int newsLeadMinutes = 15;

    /// The keys of the file, each the one name it has there.
    struct Key
    {
        static constexpr const char *left = "Left";
        static constexpr const char *top = "Top";
        static constexpr const char *fixedPosition = MenuItem::FixedPosition;
        static constexpr const char *voiceAlerts = MenuItem::VoiceAlerts;
        static constexpr const char *translucent = MenuItem::Translucent;
        static constexpr const char *startWithSession = MenuItem::StartWithSession;
        static constexpr const char *activeMarketsOnly = MenuItem::ActiveMarketsOnly;
        static constexpr const char *language = "language";
        static constexpr const char *lastGreetingDate = "dayTudey";
        static constexpr const char *backupDir = "DirBackup";
        static constexpr const char *newsLeadMinutes = "EcomomMesaage";
    };

    /// A check mark kept in the file: its key is also the name of the menu item that shows it.
    struct MenuMark
    {
        const char *key;
        bool Settings::*value;
    };
    /// The five marks, in the order a new file holds them.
    static const std::array<MenuMark, 5> &menuMarks();

    /// The defaults, with the language taken from the system locale.
    Settings();

    /// Reads every key in the start-up order: dayTudey, Left, Top, N7, N36, N5, N8, N9, DirBackup, language,
    /// EcomomMesaage. A missing file, key or unreadable value gives that key's default (the values held
    /// by this object before the call). Nothing is reported.
    void read(const IniFile &file);
    /// Writes every key in the save order: Left, Top, N5, N7, N8, N9, N36, language, dayTudey, DirBackup,
    /// EcomomMesaage (the key order of a new file). Throws Failure on the first refused write; the keys after
    /// it are not written.
    void write(IniFile &file) const;

    /// Copies language, greeting date, backup folder and lead time into the program-wide values, and back.
    void applyTo(ProgramValues &values) const;
    void takeFrom(const ProgramValues &values);
};
