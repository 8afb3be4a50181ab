/*
 * Builds the program's context menu as a tree of submenus and QActions, each named through
 * objectName so that callers find it by that name with item() and submenu(). The constructor
 * builds the tree once, applies the visibility for the stored view and sets the tray items. Before
 * each showing, onAboutToShow records the focused control for the edit commands and reapplies the
 * visibility for the view last passed to setCurrentView. The language and news-lead items sit in
 * exclusive groups and emit languageChosen or newsLeadChosen. The static tables behind those items
 * also answer the lookups newsLeadOf and voiceLangOf.
 */
#include "app/PopupMenuWidget.h"
#include "app/MenuItems.h"

#include <QActionGroup>
#include <QApplication>

#include <functional>

namespace {

// One news-lead choice. By its caption, -1 turns warnings off, 0 warns when the news comes out,
// and a positive value warns that many minutes before.
struct LeadItem
{
    const char *name;
    const char *caption;
    // Emitted by newsLeadChosen and matched by setNewsLeadMinutes, so the values must stay
    // distinct for one mark to match.
    int minutes;
};

// The news lead items in menu order; N45 (a separator) sits after the first one.
const LeadItem kLeadItems[] = {
    {"N43", "Не предупреждать о событии", -1}, {"N41", "Предупреждать за 1 час", 60},
    {"N301", "Предупреждать за 30 минут", 30}, {"N151", "Предупреждать за 15 минут", 15},
    {"N51", "Предупреждать за 5 минут", 5},    {"N310", "Предупреждать за 3 минуты", 3},
    {"N42", "Сообщать о выходе новости", 0},
};

// One language choice. The code is both the item's object name and the value that languageChosen
// emits; voice is the short tag returned by voiceLangOf.
struct LanguageItem
{
    const char *code;
    const char *caption;
    const char *voice;
};

// The table order is the submenu order. For example, voiceLangOf("DEU") finds the fourth row and
// returns "de".
const LanguageItem kLanguages[] = {
    {"RUS", "Russian", "ru"},   {"ENG", "English", "en"},   {"FRE", "French", "fr"},  {"DEU", "German", "de"},
    {"UKR", "Ukrainian", "uk"}, {"BUL", "Bulgarian", "bg"}, {"ITA", "Italian", "it"},
};

} // namespace

PopupMenuWidget::PopupMenuWidget(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu1"));
    // Separators next to hidden commands must never show doubled, first or last.
    setSeparatorsCollapsible(true);
    // build() must come first: applyView and setWindowShown look items up by name and use the
    // result directly.
    build();
    applyView(m_view);
    // The menu starts in the shown-window state, with Hide enabled and Show disabled.
    setWindowShown(true);
    connect(this, &QMenu::aboutToShow, this, &PopupMenuWidget::onAboutToShow);
}

// The name becomes the objectName that item() finds. An empty key sequence leaves the action with
// no shortcut.
QAction *PopupMenuWidget::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &keys)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty())
        a->setShortcut(keys);
    return a;
}

// Both the submenu and its menu action carry the name, so itemNames() reports submenus too.
QMenu *PopupMenuWidget::addSubmenu(QMenu *menu, const char *name, const QString &caption)
{
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    sub->setSeparatorsCollapsible(true);
    // The language binder sets captions through the action, which carries the component name.
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

// Separators without a name cannot be found by item(); only the named ones can be hidden by
// applyView.
QAction *PopupMenuWidget::addSeparatorItem(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    if (name)
        a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The options carry no handler of their own; other code reads or sets their checked state.
QAction *PopupMenuWidget::addOption(QMenu *menu, const char *name, const QString &caption)
{
    // Auto-checking: a click toggles the mark and nothing else; the settings store the mark.
    QAction *a = addItem(menu, name, caption);
    a->setCheckable(true);
    return a;
}

// The order of the calls is the display order. The separators named N44, N6 and N45 are the only
// ones that other code toggles or places.
void PopupMenuWidget::build()
{
    // F10 here only shows the shortcut in the menu; attachTo gives this action a window-wide
    // shortcut.
    addItem(this, "N1", QStringLiteral("Выход"), QKeySequence(Qt::Key_F10));

    QMenu *help = addSubmenu(this, "N19", QStringLiteral("Онлайн - помощь"));
    QMenu *consultant = addSubmenu(help, "N17", QStringLiteral("Онлайн - консультант"));
    addItem(consultant, "AdmiralMarkets2", QStringLiteral("Admiral Markets"));
    addItem(consultant, "Alpari2", QStringLiteral("Alpari"));
    addItem(consultant, "InstaForex3", QStringLiteral("InstaForex"));
    addItem(consultant, "ForexCent2", QStringLiteral("ForexCent"));
    addItem(consultant, "MaxiForex2", QStringLiteral("MaxiForex"));
    addItem(consultant, "RoboForex2", QStringLiteral("RoboForex"));
    addItem(consultant, "ZuluTrade2", QStringLiteral("ZuluTrade"));
    addItem(consultant, "Forexmmcis1", QStringLiteral("Forex-mmcis"));
    QMenu *video = addSubmenu(help, "N18", QStringLiteral("Обучающее видео"));
    addItem(video, "InstaForex4", QStringLiteral("InstaForex"));
    addItem(video, "MaxiForex1", QStringLiteral("MaxiForex"));
    addItem(video, "eleTRADETV2", QStringLiteral("TeleTRADETV"));
    addItem(help, "N11", QStringLiteral("Экономический календарь"));
    QMenu *site = addSubmenu(help, "N20", QStringLiteral("Сайт программы"));
    // Captioned with the maker's site addresses; whoever wires the links may set the real ones.
    addItem(site, "Veltraneru1", QStringLiteral("Veltrane.ru"));
    addItem(site, "Veltranenet1", QStringLiteral("Veltrane.net"));
    addItem(site, "veltraneru2", QStringLiteral("veltrane.ru"));

    QMenu *account = addSubmenu(this, "N16", QStringLiteral("Открыть новый счет"));
    addItem(account, "AdmiralMarkets1", QStringLiteral("Admiral Markets"));
    addItem(account, "Alpari1", QStringLiteral("Alpari"));
    addItem(account, "FBS1", QStringLiteral("FBS"));
    addItem(account, "ForexCent1", QStringLiteral("ForexCent"));
    addItem(account, "InstaForex2", QStringLiteral("InstaForex"));
    addItem(account, "MexiForex1", QStringLiteral("MaxiForex"));
    addItem(account, "RoboForex1", QStringLiteral("RoboForex"));
    addItem(account, "ZuluTrade1", QStringLiteral("ZuluTrade"));
    addItem(account, "FOREXMMCISgroup1", QStringLiteral("FOREX MMCIS group"));

    addSeparatorItem(this);

    QMenu *setup = addSubmenu(this, "N35", QStringLiteral("Настройка программы"));
    addItem(setup, "N15", QStringLiteral("О программе..."));
    QMenu *backup = addSubmenu(setup, "N30", QStringLiteral("Резервная копия данных"));
    addItem(backup, "N31", QStringLiteral("Сохранить базу данных"));
    addItem(backup, "N32", QStringLiteral("Востановить базу данных"));
    QMenu *languages = addSubmenu(setup, "N21", QStringLiteral("Выбрать язык программы"));
    // In an exclusive group, checking one language unchecks the one that was checked before.
    m_languages = new QActionGroup(this);
    m_languages->setExclusive(true);
    for (const LanguageItem &l : kLanguages) {
        QAction *a = addItem(languages, l.code, QString::fromLatin1(l.caption));
        a->setCheckable(true);
        m_languages->addAction(a);
        // The code is copied into the lambda, so each item emits its own code.
        const QString code = QString::fromLatin1(l.code);
        connect(a, &QAction::triggered, this, [this, code] {
            emit languageChosen(code);
        });
    }
    QMenu *news = addSubmenu(setup, "N40", QStringLiteral("Экономический календарь"));
    m_newsLead = new QActionGroup(this);
    m_newsLead->setExclusive(true);
    // The news items are built from kLeadItems in table order, each emitting its own minutes.
    for (const LeadItem &l : kLeadItems) {
        QAction *a = addItem(news, l.name, QString::fromUtf8(l.caption));
        a->setCheckable(true);
        m_newsLead->addAction(a);
        const int minutes = l.minutes;
        connect(a, &QAction::triggered, this, [this, minutes] {
            emit newsLeadChosen(minutes);
        });
        // Only the -1 row adds a separator, so N45 follows the first item.
        if (l.minutes == -1)
            addSeparatorItem(news, "N45");
    }
    // Each option's name is also its key in the settings file, so these names must not change.
    addOption(setup, "N7", QStringLiteral("Фиксировать положение"));
    addOption(setup, "N8", QStringLiteral("Запускать при старте"));
    addOption(setup, "N5", QStringLiteral("Делать прозрачным"));
    addOption(setup, "N9", QStringLiteral("Только активные рынки"));
    addOption(setup, "N36", QStringLiteral("Голосовое оповещение"));

    QMenu *utilities = addSubmenu(this, "N23", QStringLiteral("Системные утилиты"));
    addItem(utilities, "N25", QStringLiteral("Калькулятор"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    addItem(utilities, "N26", QStringLiteral("Блокнот"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    addItem(utilities, "N28", QStringLiteral("Ножницы"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    addItem(utilities, "N27", QStringLiteral("Экранная лупа"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    // These combinations are global hot keys grabbed elsewhere; here they are only shown, so the menu must
    // not answer them a second time while it is open.
    for (QAction *a : utilities->actions())
        a->setShortcutContext(Qt::WidgetShortcut);

    addSeparatorItem(this);

    // The slot names passed to runEditCommand must match the target control's slots, because
    // invokeMethod finds them by name at run time.
    QAction *cut = addItem(this, "Cut1", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction *copy = addItem(this, "Copy1", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *paste = addItem(this, "Paste1", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(cut, &QAction::triggered, this, [this] {
        runEditCommand("cut");
    });
    connect(copy, &QAction::triggered, this, [this] {
        runEditCommand("copy");
    });
    connect(paste, &QAction::triggered, this, [this] {
        runEditCommand("paste");
    });

    addSeparatorItem(this);

    // Format actions of the notes: each shows a check mark while the selection carries its style.
    addItem(this, "Bold1", QStringLiteral("&Bold"), QKeySequence(Qt::CTRL | Qt::Key_B))->setCheckable(true);
    addItem(this, "Italic1", QStringLiteral("&Italic"), QKeySequence(Qt::CTRL | Qt::Key_I))->setCheckable(true);
    addItem(this, "Underline1", QStringLiteral("&Underline"), QKeySequence(Qt::CTRL | Qt::Key_U))->setCheckable(true);
    addItem(this, "Strikeout1", QStringLiteral("&Strikeout"))->setCheckable(true);
    addItem(this, "Bullets1", QStringLiteral("&Bullets"))->setCheckable(true);
    // The edit and format shortcuts belong to the focused editor; shown here, answered there.
    for (const QString &n : MenuState::editItems() + MenuState::formatItems())
        item(n)->setShortcutContext(Qt::WidgetShortcut);

    // Named so that applyView can hide it together with the note items below it.
    addSeparatorItem(this, "N44");

    // Whether these four items show depends on the current view (see applyView).
    addItem(this, "N38", QStringLiteral("Напомнить"));
    addItem(this, "IP1", QStringLiteral("Позвонить по IP телефону"));
    addItem(this, "N34", QStringLiteral("Открыть в редакторе"));
    addItem(this, "N29", QStringLiteral("Вставить дату, время"));

    // The lower bound of the note group; it is hidden with N44.
    addSeparatorItem(this, "N6");

    QMenu *forecast = addSubmenu(this, "Forex1", QStringLiteral("Прогноз и аналитика"));
    addItem(forecast, "InstaForex1", QStringLiteral("InstaForex"));
    addItem(forecast, "N14", QStringLiteral("MaxiForex"));
    addItem(forecast, "N10", QStringLiteral("MMCIS"));
    addItem(this, "N13", QStringLiteral("Форекс прогноз на сегодня"));

    addSeparatorItem(this);

    addItem(this, "N2", QStringLiteral("Свернуть"));
    QAction *restore = addItem(this, "N3", QStringLiteral("Развернуть"));
    // Qt draws the default action in bold.
    setDefaultAction(restore);
    addItem(this, "N37", QStringLiteral("Select &Font..."));
}

// findChild searches the whole tree and returns the first match. With an empty name it would match
// any QAction, so an empty name returns null instead.
QAction *PopupMenuWidget::item(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return findChild<QAction *>(name);
}

QMenu *PopupMenuWidget::submenu(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return findChild<QMenu *>(name);
}

// Walks depth-first in menu order. A submenu's name comes before its items, and unnamed separators
// are skipped, so the list starts N1, N19, N17, then N17's items.
QStringList PopupMenuWidget::itemNames() const
{
    QStringList names;
    std::function<void(const QMenu *)> walk = [&](const QMenu *menu) {
        for (const QAction *a : menu->actions()) {
            if (!a->objectName().isEmpty())
                names << a->objectName();
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(this);
    return names;
}

// Only stores the view; the items change at the next showing.
void PopupMenuWidget::setCurrentView(View view)
{
    m_view = view;
}

// Applies one visibility to each named item in the list.
void PopupMenuWidget::setVisibleItems(const QStringList &names, bool visible)
{
    for (const QString &n : names)
        item(n)->setVisible(visible);
}

// Both note separators follow one flag, so they show or hide as a pair. Collapsible separators
// deal with any that end up next to each other.
void PopupMenuWidget::applyView(View view)
{
    const MenuVisibility v = MenuState::forView(view);
    setVisibleItems(MenuState::editItems(), v.edit);
    setVisibleItems(MenuState::formatItems(), v.format);
    item(QLatin1String(MenuItem::Remind))->setVisible(v.remind);
    item(QLatin1String(MenuItem::IpTelephony))->setVisible(v.ipPhone);
    setVisibleItems(MenuState::noteCommandItems(), v.noteCommands);
    item(QLatin1String(MenuItem::NoteSeparatorTop))->setVisible(v.separators);
    item(QLatin1String(MenuItem::NoteSeparatorBottom))->setVisible(v.separators);
}

void PopupMenuWidget::onAboutToShow()
{
    // Taken before the popup moves the focus, so the edit commands reach the control the user was in.
    QWidget *focus = QApplication::focusWidget();
    // When the focus is already in a menu, there is no control to send the edit commands to, so
    // the target is cleared.
    m_editTarget = (focus && !focus->inherits("QMenu")) ? focus : nullptr;
    applyView(m_view);
}

// invokeMethod returns false and does nothing when the target has no slot of that name.
void PopupMenuWidget::runEditCommand(const char *slot)
{
    // Line edits and text editors alike offer cut(), copy() and paste(); other controls ignore the command.
    if (m_editTarget)
        QMetaObject::invokeMethod(m_editTarget.data(), slot);
}

// The hide and show items are kept opposite, so only the one that fits the window's state can be
// clicked.
void PopupMenuWidget::setWindowShown(bool shown)
{
    m_windowShown = shown;
    item(QLatin1String(MenuItem::HideToTray))->setEnabled(shown);
    item(QLatin1String(MenuItem::ShowFromTray))->setEnabled(!shown);
}

// Checks the item whose name equals the code. An unknown code leaves every language item
// unchecked.
void PopupMenuWidget::setLanguageCode(const QString &code)
{
    for (QAction *a : m_languages->actions())
        a->setChecked(a->objectName() == code);
}

// Matches each item's minutes through the table. For example, 15 checks N151 and 0 checks N42.
void PopupMenuWidget::setNewsLeadMinutes(int minutes)
{
    for (QAction *a : m_newsLead->actions())
        a->setChecked(newsLeadOf(a->objectName()) == minutes);
}

// N42 also yields 0, so the ok flag is the only way to tell it from an unknown name.
int PopupMenuWidget::newsLeadOf(const QString &itemName, bool *ok)
{
    for (const LeadItem &l : kLeadItems) {
        if (itemName == QLatin1String(l.name)) {
            if (ok)
                *ok = true;
            return l.minutes;
        }
    }
    if (ok)
        *ok = false;
    return 0;
}

// An unknown code gives an empty string.
QString PopupMenuWidget::voiceLangOf(const QString &code)
{
    for (const LanguageItem &l : kLanguages) {
        if (code == QLatin1String(l.code))
            return QString::fromLatin1(l.voice);
    }
    return {};
}

// The window asks for a custom menu and gets it at the click position, which mapToGlobal turns
// into screen coordinates for popup(). The Quit action is also added to the window with
// WindowShortcut, so F10 works while the menu is closed.
void PopupMenuWidget::attachTo(QWidget *window)
{
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, this, [this, window](const QPoint &pos) {
        popup(window->mapToGlobal(pos));
    });
    QAction *exit = item(QLatin1String(MenuItem::Quit));
    exit->setShortcutContext(Qt::WindowShortcut);
    window->addAction(exit);
}

// The control then shows no menu of its own, and the request goes to its parent.
void PopupMenuWidget::shareWith(QWidget *control)
{
    // NoContextMenu hands the request to the parent, up to the window that shows this menu.
    control->setContextMenuPolicy(Qt::NoContextMenu);
}
