/*
 * Connects the popup menu's note commands to the notes and refreshes the format check marks before
 * each showing. Each command asks MenuState::noteIndex which note the menu's current view stands
 * for, and it does nothing when that index is negative. A Failure thrown by a note command goes to
 * the report callback as text. The Remind item has two handlers, which Qt runs in connection order
 * on one click: the shown-note command, then the call reminder, which acts only while the phone
 * book is shown.
 */
#include "app/NoteMenu.h"
#include "app/MenuItems.h"

#include "app/PopupMenuWidget.h"
#include "notes/QuickNotes.h"
#include "platform/Failure.h"

#include <QAction>

void NoteMenu::wire(PopupMenuWidget *menu, QuickNotes *notes, std::function<void()> callReminder,
                    std::function<void(const QString &)> report)
{
    // Binds one menu item to a QuickNotes member that takes a note index. The [=] captures copy
    // the menu and notes pointers and both std::function callbacks, so the connections still work
    // after wire() returns.
    auto onShownNote = [=](const char *item, void (QuickNotes::*command)(int)) {
        QObject::connect(menu->item(QLatin1String(item)), &QAction::triggered, notes, [=] {
            const int index = MenuState::noteIndex(menu->currentView());
            // A negative index means the current view shows no note, so the command is skipped.
            if (index < 0)
                return;
            // Only Failure is caught and reported; any other exception leaves the slot.
            try {
                (notes->*command)(index);
            } catch (const Failure &f) {
                report(f.text());
            }
        });
    };
    onShownNote("Bold1", &QuickNotes::toggleBold);
    onShownNote("Italic1", &QuickNotes::toggleItalic);
    onShownNote("Underline1", &QuickNotes::toggleUnderline);
    onShownNote("Strikeout1", &QuickNotes::toggleStrikeOut);
    onShownNote("Bullets1", &QuickNotes::toggleBullets);
    onShownNote(MenuItem::ChooseFont, &QuickNotes::chooseFont);
    onShownNote(MenuItem::Remind, &QuickNotes::remind);
    onShownNote(MenuItem::OpenInEditor, &QuickNotes::openInEditor);
    onShownNote(MenuItem::InsertDateTime, &QuickNotes::insertDateTime);
    // With the phone book shown, "Напомнить" makes a call reminder for the current contact.
    QObject::connect(menu->item(QLatin1String(MenuItem::Remind)), &QAction::triggered, notes, [=] {
        // An empty std::function would throw bad_function_call if called, so it is tested first.
        if (menu->currentView() == View::PhoneBook && callReminder)
            callReminder();
    });
    // Before each showing, the five format marks are copied from the shown note's state. With no
    // note shown, they keep their last values.
    QObject::connect(menu, &QMenu::aboutToShow, notes, [=] {
        const int index = MenuState::noteIndex(menu->currentView());
        if (index < 0)
            return;
        const QuickNotes::FormatState state = notes->formatState(index);
        menu->item(QStringLiteral("Bold1"))->setChecked(state.bold);
        menu->item(QStringLiteral("Italic1"))->setChecked(state.italic);
        menu->item(QStringLiteral("Underline1"))->setChecked(state.underline);
        menu->item(QStringLiteral("Strikeout1"))->setChecked(state.strikeOut);
        menu->item(QStringLiteral("Bullets1"))->setChecked(state.bullets);
    });
}
