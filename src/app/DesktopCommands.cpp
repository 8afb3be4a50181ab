#include "app/DesktopCommands.h"

#include "app/Autostart.h"
#include "app/MenuItems.h"
#include "app/PopupMenuWidget.h"
#include "app/WebLinks.h"
#include "platform/Failure.h"
#include "platform/Shell.h"

#include <QAction>

DesktopCommands::DesktopCommands(PopupMenuWidget *menu, Context context, QObject *parent)
    : QObject(parent),
      m_menu(menu),
      m_context(std::move(context)),
      m_hotKeys(&m_hotKeyManager, m_context.shell, &m_utilities)
{
    for (SystemUtilities::Utility u : SystemUtilities::all()) {
        connect(m_menu->item(SystemUtilities::itemName(u)), &QAction::triggered, this, [this, u] {
            m_hotKeys.start(u);
        });
    }
    // The browser's answer is not awaited: an address that cannot be reached says nothing here.
    for (const QString &name : WebLinks::itemNames()) {
        connect(m_menu->item(name), &QAction::triggered, this, [this, name] {
            m_context.shell->open(WebLinks::address(name, m_context.siteUrl()).toString());
        });
    }
    // A click toggles the mark first; the mark stays as toggled even when the entry cannot be written.
    connect(m_menu->item(QLatin1String(MenuItem::StartWithSession)), &QAction::triggered, this, [this](bool checked) {
        try {
            Autostart(m_context.appDir()).apply(checked);
        } catch (const Failure &f) {
            m_context.reportFailure(f.text());
        }
    });
}

void DesktopCommands::findUtilities()
{
    m_utilities.find();
    for (SystemUtilities::Utility u : SystemUtilities::all())
        m_menu->item(SystemUtilities::itemName(u))->setVisible(m_utilities.found(u));
}

void DesktopCommands::addHotKeys()
{
    m_hotKeys.addHotKeys();
}
