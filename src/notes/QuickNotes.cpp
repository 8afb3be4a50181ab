/*
 * Builds one hidden editor per note, fills them from NoteFiles, and writes back only the notes the
 * user changed. Writing happens through a single-shot autosave timer that restarts on every edit,
 * or through saveAll on demand. The per-note flags m_loaded and m_readOnly, set by load(), decide
 * which editors take typing and which notes saveNote may write. Nothing is written before load()
 * has created m_files or after stopWriting. Failures arrive as Failure texts, are gathered per
 * batch, and go to the optional report callback or back to the caller; the editing commands do
 * nothing for an index out of range.
 */
#include "notes/QuickNotes.h"

#include "notes/NoteFiles.h"
#include "platform/Clock.h"
#include "platform/Failure.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

namespace {

/// The longest text of a planner event.
constexpr int eventTextLimit = 254;

QString joined(const QStringList &failures)
{
    return failures.join(QLatin1Char('\n'));
}

} // namespace

QuickNotes::QuickNotes(const Services &services, QWidget *parent) : QObject(parent), m_services(services)
{
    // Comic Sans MS is rarely installed on Linux; Comic Neue has the same shapes and metrics.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont noteFont(QStringLiteral("Comic Sans MS"));
    noteFont.setPixelSize(16);
    // Note colours: black, the tooltip's pale yellow, sky blue, red.
    static const QColor backgrounds[] = {Qt::black, QColor(255, 255, 225), QColor(166, 202, 240), Qt::red};

    // Single shot and restarted on each change, so it fires autosaveDelayMs after the last edit
    // rather than periodically.
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &QuickNotes::autosave);

    for (int i = 0; i < count; ++i) {
        // Owned by the parent widget, which deletes them; each starts hidden.
        auto *note = new QTextEdit(parent);
        QPalette notePalette = note->palette();
        notePalette.setColor(QPalette::Base, backgrounds[i]);
        // Only the black first note gets white text.
        notePalette.setColor(QPalette::Text, i == 0 ? Qt::white : Qt::black);
        note->setPalette(notePalette);
        note->setFont(noteFont);
        note->setObjectName(QStringLiteral("RichEdit%1").arg(i + 1));
        note->setFrameShape(QFrame::NoFrame);
        note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        note->setGeometry(0, 0, 478, 290);
        note->hide();
        // The format shortcuts answer in the note that has the focus.
        auto addShortcut = [this, note, i](QKeySequence keys, void (QuickNotes::*command)(int)) {
            auto *action = new QAction(note);
            action->setShortcut(keys);
            // The keys act only while this editor has focus, so the captured index i is always the
            // note being typed in.
            action->setShortcutContext(Qt::WidgetShortcut);
            connect(action, &QAction::triggered, this, [this, i, command] {
                (this->*command)(i);
            });
            note->addAction(action);
        };
        addShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &QuickNotes::toggleBold);
        addShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), &QuickNotes::toggleItalic);
        addShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), &QuickNotes::toggleUnderline);
        connect(note->document(), &QTextDocument::contentsChanged, this, [this, note] {
            // A change that leaves the document unmodified does not start a save.
            if (note->document()->isModified())
                m_autosave.start();
        });
        m_editors << note;
        m_loaded << false;
        m_readOnly << false;
    }
}

QuickNotes::~QuickNotes() = default;

QString QuickNotes::path(int index) const
{
    // Empty before load(), when there are no files yet; index is 0-based, while the file number is
    // 1-based.
    return m_files ? m_files->path(index + 1) : QString();
}

void QuickNotes::load(const QString &appDir)
{
    // Replaces any NoteFiles from an earlier load; 8-bit files that are not rich text are decoded
    // with fromWindows1251.
    m_files = std::make_unique<NoteFiles>(appDir, &TextCodec::fromWindows1251);
    QStringList failures;
    QStringList readOnly;
    for (int i = 0; i < count; ++i) {
        QTextEdit *note = m_editors[i];
        m_loaded[i] = false;
        m_readOnly[i] = false;
        try {
            // A missing file is created first, so a failure in creating it and one in reading it
            // share the same catch.
            m_files->createIfMissing(i + 1);
            m_files->loadInto(i + 1, note->document());
            m_loaded[i] = true;
        } catch (const Failure &f) {
            // A note that failed to load is shown empty.
            note->clear();
            failures << f.text();
        }
        // A file the user has made read-only is shown as it is and never replaced.
        if (m_loaded[i] && m_files->isReadOnly(i + 1)) {
            m_readOnly[i] = true;
            readOnly << QStringLiteral("%1 is read-only: the note is shown read-only and not written").arg(path(i));
        }
        // What the file holds is what the editor shows: nothing to save yet. A note that could not be read
        // takes no typing, which could never be saved.
        note->document()->setModified(false);
        note->setReadOnly(!m_loaded[i] || m_readOnly[i]);
    }
    // Loading fills the documents and so fires contentsChanged, which may have started the timer;
    // since nothing is modified now, the timer is stopped.
    m_autosave.stop();
    // One report for the lot: the notes that failed, and those that are read-only.
    if (!failures.isEmpty())
        throw Failure(joined(failures + readOnly));
    if (!readOnly.isEmpty())
        report(joined(readOnly));
}

void QuickNotes::saveNote(int index)
{
    // Nothing is written before load(), after stopWriting, for a note that failed to load, or for
    // one already known to be read-only.
    if (!m_files || !m_writing || !m_loaded[index] || m_readOnly[index])
        return;
    QTextEdit *note = m_editors[index];
    QTextDocument *document = note->document();
    // A note the user did not change is left as its file holds it, with whatever this program does not read.
    if (!document->isModified())
        return;
    // Checked again on every save, since the file's attributes can change while the program runs.
    if (m_files->isReadOnly(index + 1)) {
        // Made read-only while the program runs: said once, here, and the note takes no more typing.
        m_readOnly[index] = true;
        note->setReadOnly(true);
        throw Failure(
            QStringLiteral("%1 has been made read-only: the note's changes are not written").arg(path(index)));
    }
    m_files->saveDocument(index + 1, *document);
    // Cleared only after a successful write. A throw leaves the note modified, so the next
    // autosave or saveAll tries again.
    document->setModified(false);
}

QStringList QuickNotes::saveAll()
{
    // Stopped so a pending autosave does not repeat this work. The failures are returned for the
    // caller to show, not reported here.
    m_autosave.stop();
    QStringList failures;
    for (int i = 0; i < count; ++i) {
        try {
            saveNote(i);
        } catch (const Failure &f) {
            failures << f.text();
        }
    }
    return failures;
}

void QuickNotes::stopWriting()
{
    m_writing = false;
    m_autosave.stop();
}

void QuickNotes::autosave()
{
    QStringList failures;
    for (int i = 0; i < count; ++i) {
        if (!m_editors[i]->document()->isModified())
            continue;
        try {
            saveNote(i);
        } catch (const Failure &f) {
            failures << f.text();
        }
    }
    // A save that keeps failing while the user types is shown once, not every two seconds.
    const QString text = joined(failures);
    if (!text.isEmpty() && text != m_lastAutosaveFailure)
        report(text);
    // Stored even when empty, so after a successful round the same failure is shown again if it
    // comes back.
    m_lastAutosaveFailure = text;
}

void QuickNotes::report(const QString &text)
{
    // Without a report callback, autosave failures and read-only notices are dropped.
    if (m_report)
        m_report(text);
}

QTextEdit *QuickNotes::target(int index) const
{
    return index >= 0 && index < count ? m_editors[index] : nullptr;
}

void QuickNotes::toggleBold(int index)
{
    if (QTextEdit *note = target(index))
        note->setFontWeight(formatState(index).bold ? QFont::Normal : QFont::Bold);
}

void QuickNotes::toggleItalic(int index)
{
    if (QTextEdit *note = target(index))
        note->setFontItalic(!formatState(index).italic);
}

void QuickNotes::toggleUnderline(int index)
{
    if (QTextEdit *note = target(index))
        note->setFontUnderline(!formatState(index).underline);
}

void QuickNotes::toggleStrikeOut(int index)
{
    QTextEdit *note = target(index);
    if (!note)
        return;
    QTextCharFormat format;
    format.setFontStrikeOut(!formatState(index).strikeOut);
    // Merged, so only strike-out changes, on the selection or on the format used for typing.
    note->mergeCurrentCharFormat(format);
}

void QuickNotes::toggleBullets(int index)
{
    QTextEdit *note = target(index);
    if (!note)
        return;
    QTextCursor cursor = note->textCursor();
    // One edit block, so a single undo restores every paragraph.
    cursor.beginEditBlock();
    // Decided by the cursor's position: if it is in a list, every list paragraph of the selection
    // leaves its list; otherwise the selected paragraphs become one disc list.
    if (cursor.currentList()) {
        // Every selected paragraph leaves its list and keeps its place.
        const QTextBlock first = note->document()->findBlock(cursor.selectionStart());
        const QTextBlock last = note->document()->findBlock(cursor.selectionEnd());
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (QTextList *l = b.textList()) {
                l->remove(b);
                QTextCursor c(b);
                QTextBlockFormat plain = b.blockFormat();
                plain.setIndent(0);
                c.setBlockFormat(plain);
            }
            // Stops at the selection's last paragraph, and isValid ends the walk at the end of the
            // document.
            if (b == last)
                break;
        }
    } else {
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        cursor.createList(format);
    }
    cursor.endEditBlock();
}

QuickNotes::FormatState QuickNotes::formatState(int index) const
{
    QTextEdit *note = target(index);
    if (!note)
        return {};
    const QTextCursor cursor = note->textCursor();
    // The format of the character just before the cursor position.
    const QTextCharFormat f = cursor.charFormat();
    FormatState state;
    state.bold = f.fontWeight() >= QFont::Bold;
    state.italic = f.fontItalic();
    state.underline = f.fontUnderline();
    state.strikeOut = f.fontStrikeOut();
    state.bullets = cursor.currentList() != nullptr;
    return state;
}

void QuickNotes::chooseFont(int index)
{
    QTextEdit *note = target(index);
    if (!note)
        return;
    const QFont current = note->currentFont();
    std::optional<QFont> chosen;
    // A set hook replaces the dialog, and an empty result means the choice was cancelled.
    if (m_chooseFont) {
        chosen = m_chooseFont(current);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, note);
        if (ok)
            chosen = font;
    }
    if (!chosen)
        return;
    QTextCharFormat format;
    format.setFontFamilies({chosen->family()});
    // A font given in pixels keeps its pixel size, like the 16-pixel note font; otherwise its
    // point size is used.
    if (chosen->pixelSize() > 0)
        format.setProperty(QTextFormat::FontPixelSize, chosen->pixelSize());
    else
        format.setFontPointSize(chosen->pointSizeF());
    format.setFontWeight(chosen->weight());
    format.setFontItalic(chosen->italic());
    format.setFontUnderline(chosen->underline());
    format.setFontStrikeOut(chosen->strikeOut());
    note->mergeCurrentCharFormat(format);
}

void QuickNotes::remind(int index)
{
    QTextEdit *note = target(index);
    // Answering no leaves the note and the planner untouched.
    if (!note || !m_services.prompts->question(QStringLiteral("Создать напоминание из выделенного текста?")))
        return;
    const QTextCursor cursor = note->textCursor();
    // The selection's paragraph separators come back as line breaks, like the whole note's.
    QString text = cursor.hasSelection() ? cursor.selection().toPlainText() : note->toPlainText();
    // When no word is supplied, a default word is used.
    const QString word = m_reminderWord ? m_reminderWord() : QStringLiteral("Напоминание");
    if (m_newEventWithText)
        m_newEventWithText((word + QLatin1Char(' ') + text).left(eventTextLimit));
}

void QuickNotes::openInEditor(int index)
{
    if (!target(index))
        return;
    // Every changed note is saved first so the outside editor opens the current text; failures are
    // reported, but the file is opened anyway.
    const QStringList failures = saveAll();
    if (!failures.isEmpty())
        report(joined(failures));
    m_services.shell->open(path(index));
}

void QuickNotes::insertDateTime(int index)
{
    QTextEdit *note = target(index);
    if (!note)
        return;
    const Clock &clock = *m_services.clock;
    const QDateTime now = clock.localNow();
    // insertText replaces any selection with the short date and the long time, as the clock
    // formats them.
    note->textCursor().insertText(clock.formatShortDate(now.date()) + QLatin1Char(' ')
                                  + clock.formatLongTime(now.time()));
}
