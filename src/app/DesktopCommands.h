// What the program starts on the desktop: the system utilities (from the menu and by global hot keys), the
// pages of the maker's site named in the menu, and the entry that starts the program with the session.
#pragma once

#include "app/SystemUtilities.h"
#include "app/UtilityHotKeys.h"
#include "platform/X11HotKeyManager.h"

#include <QObject>
#include <QString>

#include <functional>

class PopupMenuWidget;
class Shell;

class DesktopCommands : public QObject
{
    Q_OBJECT
public:
    /// What the commands read when they run: the program folder and the site's address are known only once
    /// the start-up has read them.
    struct Context
    {
        Shell *shell = nullptr;
        std::function<QString()> appDir;
        std::function<QString()> siteUrl;
        std::function<void(const QString &)> reportFailure;
    };

    DesktopCommands(PopupMenuWidget *menu, Context context, QObject *parent = nullptr);

    /// Looks for the utilities on the system; the menu shows only the ones found.
    void findUtilities();
    /// `AddHotKey` for the four utility hot keys (the start-up, and the update tick every 100 s).
    void addHotKeys();

private:
    PopupMenuWidget *m_menu;
    Context m_context;
    X11HotKeyManager m_hotKeyManager;
    SystemUtilities m_utilities;
    UtilityHotKeys m_hotKeys;
};
