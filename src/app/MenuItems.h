// The names of the popup menu's items that the program acts on. Each is also the item's key in the language
// files, and the five options are keys of the settings file: they are kept exactly as they are stored.
#pragma once

namespace MenuItem {

inline constexpr const char *Quit = "N1";
inline constexpr const char *HideToTray = "N2";
inline constexpr const char *ShowFromTray = "N3";
inline constexpr const char *About = "N15";
inline constexpr const char *BackUp = "N31";
inline constexpr const char *Restore = "N32";

// Options, each a check mark kept in the settings file under the same key.
inline constexpr const char *Translucent = "N5";
inline constexpr const char *FixedPosition = "N7";
inline constexpr const char *StartWithSession = "N8";
inline constexpr const char *ActiveMarketsOnly = "N9";
inline constexpr const char *VoiceAlerts = "N36";

// Pages of the maker's site and of forecasts.
inline constexpr const char *CalendarPage = "N11";
inline constexpr const char *ForecastPage = "N13";
inline constexpr const char *VideoFirstProvider = "InstaForex1";
inline constexpr const char *VideoSecondProvider = "N14";
inline constexpr const char *VideoThirdProvider = "N10";
inline constexpr const char *IpTelephony = "IP1";

// Items of the note that is shown.
inline constexpr const char *InsertDateTime = "N29";
inline constexpr const char *OpenInEditor = "N34";
inline constexpr const char *ChooseFont = "N37";
inline constexpr const char *Remind = "N38";
inline constexpr const char *NoteSeparatorTop = "N44";
inline constexpr const char *NoteSeparatorBottom = "N6";

} // namespace MenuItem
