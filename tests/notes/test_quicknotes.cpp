// The four quick notes: loading and saving their rich-text files (a note that did not load is never written,
// every save is tried), the autosave after typing, and the note commands of the popup menu.
#include "FakeServices.h"
#include "TempAppDir.h"
#include "notes/QuickNotes.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QWidget>

namespace {

/// Four notes in a fresh program folder, with fakes behind every seam.
struct NotesFixture
{
    // Every file the notes read or write lives in this fresh folder.
    TempAppDir dir;
    FakeServices fakes;
    QWidget window;
    // Members are built in declaration order, so the folder, the fakes and the parent window exist
    // before the notes that use them, and outlive them.
    QuickNotes notes{fakes.services(), &window};
    // Texts handed to the new-event callback, in call order.
    QStringList events;
    // Failure texts handed to the report callback. Tests count them to check that a lasting
    // failure is reported only once.
    QStringList reports;

    NotesFixture()
    {
        notes.setNewEventWithText([this](const QString &text) {
            events << text;
        });
        notes.setReportFailure([this](const QString &text) {
            reports << text;
        });
    }

    // The index is zero-based, so note(i) shows the file note{i+1}.rtf; for example note(2) is
    // note3.rtf.
    QTextEdit *note(int i) const { return notes.editor(i); }

    /// Replaces the note's text as typing does (an edit, so the note is changed) and puts the caret at its end.
    void type(int i, const QString &text) const
    {
        note(i)->selectAll();
        note(i)->insertPlainText(text);
        note(i)->moveCursor(QTextCursor::End);
    }

    // Positions are character offsets in the document. Passing the same position twice leaves a
    // bare caret, which is how the tests read the format state at a single point.
    void select(int i, int from, int to) const
    {
        QTextCursor c = note(i)->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        note(i)->setTextCursor(c);
    }

    /// The notes of the same folder as a new start of the program sees them.
    QString reloadedText(int i) const
    {
        // Separate fakes and a separate window, so the second instance shares only the folder with
        // the fixture.
        FakeServices other;
        QWidget w;
        QuickNotes again(other.services(), &w);
        // load throws Failure when a note does not load. Catching it lets the requested note be
        // read anyway.
        try {
            again.load(dir.appDir());
        } catch (const Failure &) {
            // Another note that does not load; the one asked for is read all the same.
        }
        return again.editor(i)->toPlainText();
    }
};

} // namespace

class TestQuickNotes : public QObject
{
    Q_OBJECT
private slots:
    // With no files present, load creates all four as RTF files that are empty and editable.
    void firstStartCreatesFourEmptyRichTextNotes()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        for (int i = 1; i <= 4; ++i) {
            const QByteArray bytes = f.dir.read(QStringLiteral("note%1.rtf").arg(i));
            QVERIFY2(bytes.startsWith("{\\rtf1"), bytes.constData());
            QCOMPARE(f.note(i - 1)->toPlainText(), QString());
            QVERIFY(!f.note(i - 1)->isReadOnly());
        }
    }

    void formattedTextSurvivesSaveAndLoad()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        // Selecting offsets 0 to 6 covers the first word, and only that word is made bold. An
        // empty result from saveAll means no note failed to save.
        f.type(2, QStringLiteral("Купить EUR\nпродать"));
        f.select(2, 0, 6);
        f.notes.toggleBold(2);
        QVERIFY(f.notes.saveAll().isEmpty());

        FakeServices other;
        QWidget w;
        QuickNotes again(other.services(), &w);
        again.load(f.dir.appDir());
        QCOMPARE(again.editor(2)->toPlainText(), QStringLiteral("Купить EUR\nпродать"));
        QTextCursor c(again.editor(2)->document());
        // The cursor's format is that of the character before it. Position 3 follows a letter of
        // the bold word, while position 9 follows the 'U' of "EUR", which is not bold.
        c.setPosition(3);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        c.setPosition(9);
        QVERIFY(c.charFormat().fontWeight() < QFont::Bold);
    }

    // Files that do not hold RTF are read as plain text, and a CRLF becomes a single line break.
    void plainTextFileLoadsAsText()
    {
        NotesFixture f;
        QVERIFY(f.dir.write(QStringLiteral("note1.rtf"), "just text\r\nline two"));
        // These bytes are not valid UTF-8, so they are read as Windows-1251.
        QVERIFY(f.dir.write(QStringLiteral("note2.rtf"), "\xcf\xf0\xe8\xe2\xe5\xf2")); // Windows-1251
        f.notes.load(f.dir.appDir());
        QCOMPARE(f.note(0)->toPlainText(), QStringLiteral("just text\nline two"));
        QCOMPARE(f.note(1)->toPlainText(), QStringLiteral("Привет"));
    }

    // A note whose file could not be read (a dangling link, a directory) is reported, stays read-only and
    // is never written over; the other notes load and save as usual.
    void noteThatDidNotLoadIsNeverWritten_data()
    {
        // Two ways for note4.rtf to exist without being readable as a file.
        QTest::addColumn<QString>("kind");
        QTest::newRow("dangling link") << QStringLiteral("link");
        QTest::newRow("directory") << QStringLiteral("dir");
    }
    void noteThatDidNotLoadIsNeverWritten()
    {
        QFETCH(QString, kind);
        NotesFixture f;
        // note2.rtf is left absent, so load creates it as usual.
        QVERIFY(f.dir.write(QStringLiteral("note1.rtf"), "{\\rtf1 first}"));
        QVERIFY(f.dir.write(QStringLiteral("note3.rtf"), "{\\rtf1 third}"));
        const QString bad = f.dir.path(QStringLiteral("note4.rtf"));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(f.dir.path(QStringLiteral("gone.rtf")), bad));
        else
            QVERIFY(QDir().mkdir(bad));

        // The throw does not stop notes 1 to 3 from loading, as the isLoaded checks below show.
        try {
            f.notes.load(f.dir.appDir());
            QFAIL("the failed note was not reported");
        } catch (const Failure &failure) {
            QVERIFY2(failure.text().contains(QStringLiteral("note4.rtf")), qPrintable(failure.text()));
        }
        QVERIFY(f.notes.isLoaded(0) && f.notes.isLoaded(1) && f.notes.isLoaded(2));
        QVERIFY(!f.notes.isLoaded(3));
        QVERIFY(f.note(3)->isReadOnly());
        QCOMPARE(f.note(0)->toPlainText(), QStringLiteral("first"));

        // Code can still change a read-only editor; the save must skip the note anyway.
        f.note(3)->setPlainText(QStringLiteral("never saved"));
        f.type(0, QStringLiteral("first, edited"));
        // Skipping a note that did not load counts as no failure.
        QVERIFY(f.notes.saveAll().isEmpty());
        QFileInfo after(bad);
        // The path is still a link or a directory; no regular file has replaced it.
        QVERIFY(after.isSymLink() || after.isDir());
        QCOMPARE(f.reloadedText(2), QStringLiteral("third"));
        QVERIFY(f.dir.read(QStringLiteral("note1.rtf")).contains("first, edited"));
    }

    // A note file the user made read-only is never replaced (neither by the autosave nor at exit); the note is
    // shown read-only, and that is said once.
    void readOnlyNoteIsNeverWritten_data()
    {
        // The permissions are dropped either before load or after the note has loaded as editable.
        QTest::addColumn<bool>("atStart");
        QTest::newRow("read-only before the start") << true;
        QTest::newRow("made read-only while the program runs") << false;
    }
    void readOnlyNoteIsNeverWritten()
    {
        QFETCH(bool, atStart);
        NotesFixture f;
        // A short delay keeps the QTRY wait below brief.
        f.notes.setAutosaveDelay(50);
        const QString file = f.dir.path(QStringLiteral("note3.rtf"));
        const QByteArray original = "{\\rtf1 protected}";
        QVERIFY(f.dir.write(QStringLiteral("note3.rtf"), original));
        // The write bits are left out for everyone.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (atStart)
            QVERIFY(QFile::setPermissions(file, readOnly));
        f.notes.load(f.dir.appDir());
        QCOMPARE(f.note(2)->toPlainText(), QStringLiteral("protected"));
        // In the atStart case, load has already made its single report at this point.
        QStringList told = f.reports;
        if (!atStart) {
            QVERIFY(told.isEmpty());
            QVERIFY(!f.note(2)->isReadOnly());
            QVERIFY(QFile::setPermissions(file, readOnly));
            // Typed before the user's chmod reached the program: the autosave finds the file read-only.
            f.note(2)->setFocus();
            // keyClicks types through key events, which needs the focus set above, so the autosave
            // timer starts as it would for real typing.
            QTest::keyClicks(f.note(2), QStringLiteral(" typed"));
            QTRY_COMPARE(f.reports.size(), 1);
            told = f.reports;
        }
        // In both cases there is exactly one report, and it names both the path and the read-only
        // state.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(file) && told.first().contains(QStringLiteral("read-only")),
                 qPrintable(told.first()));
        QVERIFY(f.note(2)->isReadOnly());
        QVERIFY(f.notes.isReadOnly(2));

        // The exit saves: nothing more is said, and the file is as the user left it, its mode too.
        f.type(0, QStringLiteral("other note"));
        // Both exit saves return no failures, so skipping a read-only note is not returned as an
        // error.
        QCOMPARE(f.notes.saveAll(), QStringList());
        QCOMPARE(f.notes.saveAll(), QStringList());
        QCOMPARE(f.reports.size(), 1);
        QCOMPARE(f.dir.read(QStringLiteral("note3.rtf")), original);
        const auto modes = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Only the read and write bits are compared, and the file is still read-only.
        QCOMPARE(QFile::permissions(file) & modes, readOnly);
        QVERIFY(f.dir.read(QStringLiteral("note1.rtf")).contains("other note"));
        QFile::setPermissions(file, readOnly | QFileDevice::WriteOwner);
    }

    // A note saved as Unicode text (UTF-16 either way round, UTF-8 with its mark) reads with its Cyrillic,
    // whether it is rich text or plain text, and an edit is written back in the same encoding.
    void unicodeNoteFilesKeepTheirEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("text");
        const QString rtf
            = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 Курс \\'e5\\'e2\\'f0\\'ee "
                             "\\uc1\\u1073?\\u1072\\'e0\\par}");
        // Each encoding is paired with both a rich and a plain content, giving six rows.
        for (const char *encoding : {"utf-16le", "utf-16be", "utf-8 bom"}) {
            QTest::addRow("rich text, %s", encoding) << encoding << rtf << QStringLiteral("Курс евро ба");
            QTest::addRow("plain text, %s", encoding)
                << encoding << QStringLiteral("Купить\r\nпродать") << QStringLiteral("Купить\nпродать");
        }
    }
    void unicodeNoteFilesKeepTheirEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, content);
        QFETCH(QString, text);
        // The bytes as an editor saves them, put together by hand.
        auto encoded = [&encoding](const QString &s) {
            if (encoding == QLatin1String("utf-8 bom"))
                return QByteArray("\xEF\xBB\xBF") + s.toUtf8();
            const bool little = encoding == QLatin1String("utf-16le");
            // A byte-order mark opens every file: FF FE for little-endian, FE FF for big-endian.
            QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            for (const QChar c : s) {
                // Each QChar is one UTF-16 unit, written low byte first for little-endian.
                const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
                out += little ? lo : hi;
                out += little ? hi : lo;
            }
            return out;
        };
        NotesFixture f;
        QVERIFY(f.dir.write(QStringLiteral("note2.rtf"), encoded(content)));
        f.notes.load(f.dir.appDir());
        QCOMPARE(f.note(1)->toPlainText(), text);

        f.note(1)->moveCursor(QTextCursor::End);
        f.note(1)->insertPlainText(QStringLiteral(" ещё"));
        QVERIFY(f.notes.saveAll().isEmpty());
        const QByteArray saved = f.dir.read(QStringLiteral("note2.rtf"));
        // Even plain text comes back as RTF, but in the file's own encoding with its mark. On
        // failure, the first 16 bytes are shown in hex.
        QVERIFY2(saved.startsWith(encoded(QStringLiteral("{\\rtf1"))), saved.left(16).toHex().constData());
        QCOMPARE(f.reloadedText(1), text + QStringLiteral(" ещё"));
    }

    // A note the user did not change is not written at all (what the reader does not know, a page size, stays
    // in the file); once changed, it is written with the numbered list and spacing the reader understood.
    void unchangedNoteIsNotWritten()
    {
        NotesFixture f;
        // A page size and margin the reader does not keep, an old-style \pn numbered list and
        // \sa200 spacing.
        const QByteArray foreign = "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134 "
                                   "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}\\sa200 List 1\\par}";
        QVERIFY(f.dir.write(QStringLiteral("note1.rtf"), foreign));
        f.notes.load(f.dir.appDir());
        // note2.rtf is created by load; its bytes are kept to show that later saves leave it
        // alone.
        const QByteArray created = f.dir.read(QStringLiteral("note2.rtf"));
        f.select(0, 0, 4); // moving about and selecting change nothing
        QCOMPARE(f.notes.saveAll(), QStringList());
        // openInEditor saves before opening (see openInEditorSavesFirst), yet it writes nothing
        // for an unchanged note.
        f.notes.openInEditor(0);
        QCOMPARE(f.dir.read(QStringLiteral("note1.rtf")), foreign);
        QCOMPARE(f.dir.read(QStringLiteral("note2.rtf")), created);

        f.note(0)->moveCursor(QTextCursor::End);
        // Now the note is changed, so the next save rewrites it with only what the reader
        // understood.
        f.note(0)->insertPlainText(QStringLiteral(" more"));
        QCOMPARE(f.notes.saveAll(), QStringList());
        const QByteArray saved = f.dir.read(QStringLiteral("note1.rtf"));
        // The rewrite writes the list as \pndec numbering and keeps the \sa200 spacing.
        QVERIFY2(saved.contains("\\pndec") && saved.contains("\\sa200"), saved.constData());
        FakeServices other;
        QWidget w;
        QuickNotes again(other.services(), &w);
        again.load(f.dir.appDir());
        const QTextBlock first = again.editor(0)->document()->firstBlock();
        QVERIFY(first.textList());
        QCOMPARE(first.textList()->itemText(first), QStringLiteral("1."));
        QCOMPARE(first.text(), QStringLiteral("List 1 more"));
    }

    // One note that cannot be written does not stop the saves of those after it.
    void everySaveIsTriedAndFailuresComeBackTogether()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        // All four notes are changed, so each needs a write.
        for (int i = 0; i < 4; ++i)
            f.type(i, QStringLiteral("text %1").arg(i + 1));
        // Replacing the files of notes 2 and 3 with directories makes their writes fail.
        for (const char *name : {"note2.rtf", "note3.rtf"}) {
            QVERIFY(QFile::remove(f.dir.path(QLatin1String(name))));
            QVERIFY(QDir().mkdir(f.dir.path(QLatin1String(name))));
        }
        // One text per failed note, in note order, each naming its file.
        const QStringList failures = f.notes.saveAll();
        QCOMPARE(failures.size(), 2);
        QVERIFY(failures[0].contains(QStringLiteral("note2.rtf")));
        QVERIFY(failures[1].contains(QStringLiteral("note3.rtf")));
        // Notes 1 and 4 are still written, so the failure of note 2 did not stop the saves after
        // it.
        QVERIFY(f.dir.read(QStringLiteral("note1.rtf")).contains("text 1"));
        QVERIFY(f.dir.read(QStringLiteral("note4.rtf")).contains("text 4"));
    }

    void changedNoteIsSavedSoonAfterTypingStops()
    {
        NotesFixture f;
        f.notes.setAutosaveDelay(100);
        f.notes.load(f.dir.appDir());
        const QByteArray before = f.dir.read(QStringLiteral("note2.rtf"));
        f.note(1)->setFocus();
        QTest::keyClicks(f.note(1), QStringLiteral("abc"));
        // Right after typing, the file is unchanged, because the save waits for the delay.
        QCOMPARE(f.dir.read(QStringLiteral("note2.rtf")), before);
        // QTRY polls until the autosave has written the file.
        QTRY_VERIFY(f.dir.read(QStringLiteral("note2.rtf")).contains("abc"));
        // The autosave clears the modified flag, so the note counts as unchanged again.
        QVERIFY(!f.note(1)->document()->isModified());

        // A failing autosave is reported once while it keeps failing, not at every pause in the typing.
        QVERIFY(QFile::remove(f.dir.path(QStringLiteral("note2.rtf"))));
        // A directory in place of the file makes every following autosave fail.
        QVERIFY(QDir().mkdir(f.dir.path(QStringLiteral("note2.rtf"))));
        QTest::keyClicks(f.note(1), QStringLiteral("d"));
        QTRY_COMPARE(f.reports.size(), 1);
        QTest::keyClicks(f.note(1), QStringLiteral("e"));
        // 300 ms is three times the delay, enough for the next autosave to run and fail again;
        // still only one report is made.
        QTest::qWait(300);
        QCOMPARE(f.reports.size(), 1);
    }

    void stopWritingLeavesTheFilesAlone()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        const QByteArray before = f.dir.read(QStringLiteral("note1.rtf"));
        // After stopWriting, saveAll writes nothing and still returns no failures.
        f.notes.stopWriting();
        f.type(0, QStringLiteral("after a restore"));
        QVERIFY(f.notes.saveAll().isEmpty());
        QCOMPARE(f.dir.read(QStringLiteral("note1.rtf")), before);
    }

    void formatCommandsToggleAndShowTheirState()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        f.type(0, QStringLiteral("one two"));
        f.select(0, 0, 3);
        using Toggle = void (QuickNotes::*)(int);
        const struct
        {
            Toggle toggle;
            bool QuickNotes::FormatState::*flag;
        } styles[] = {{&QuickNotes::toggleBold, &QuickNotes::FormatState::bold},
                      {&QuickNotes::toggleItalic, &QuickNotes::FormatState::italic},
                      {&QuickNotes::toggleUnderline, &QuickNotes::FormatState::underline},
                      {&QuickNotes::toggleStrikeOut, &QuickNotes::FormatState::strikeOut}};
        for (const auto &s : styles) {
            QVERIFY(!(f.notes.formatState(0).*s.flag));
            (f.notes.*s.toggle)(0);
            QVERIFY(f.notes.formatState(0).*s.flag);
            // The caret in the unformatted word shows no mark.
            f.select(0, 5, 5);
            QVERIFY(!(f.notes.formatState(0).*s.flag));
            f.select(0, 0, 3);
            (f.notes.*s.toggle)(0);
            QVERIFY(!(f.notes.formatState(0).*s.flag));
            (f.notes.*s.toggle)(0);
        }
        // The format shortcut answers in the focused note.
        f.select(0, 4, 7);
        f.note(0)->show();
        f.window.show();
        f.window.activateWindow();
        // The window must be shown and active before the key event can reach a focused editor.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.note(0)->setFocus();
        QTest::keyClick(f.note(0), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(f.notes.formatState(0).bold);
    }

    void bulletsFollowTheParagraph()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        f.type(1, QStringLiteral("first\nsecond"));
        // The caret is in the first paragraph, and toggleBullets changes only that paragraph.
        f.select(1, 0, 0);
        f.notes.toggleBullets(1);
        QVERIFY(f.notes.formatState(1).bullets);
        // "first" plus its line break takes offsets 0 to 5, so offset 7 lies inside "second",
        // which has no bullet.
        f.select(1, 7, 7);
        QVERIFY(!f.notes.formatState(1).bullets);
        QVERIFY(f.notes.saveAll().isEmpty());

        FakeServices other;
        QWidget w;
        QuickNotes again(other.services(), &w);
        again.load(f.dir.appDir());
        QCOMPARE(again.editor(1)->toPlainText(), QStringLiteral("first\nsecond"));
        QVERIFY(again.editor(1)->document()->firstBlock().textList());
        QVERIFY(!again.editor(1)->document()->lastBlock().textList());

        f.select(1, 0, 0);
        // Removing the list again adds no bullet characters to the text.
        f.notes.toggleBullets(1);
        QVERIFY(!f.notes.formatState(1).bullets);
        QCOMPARE(f.note(1)->toPlainText(), QStringLiteral("first\nsecond"));
    }

    void remindStartsAnEventFromSelectionOrWholeNote()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        // The word set here is put before the note's text in each event, with a space between.
        f.notes.setReminderWord([] {
            return QStringLiteral("Напоминание");
        });
        f.type(0, QStringLiteral("buy EUR\nat 1.08"));
        f.select(0, 4, 7);
        // With a selection, only the selected text ("EUR") is used, after the prompt shown below.
        f.notes.remind(0);
        QCOMPARE(f.fakes.prompts.shown.last().text, QStringLiteral("Создать напоминание из выделенного текста?"));
        f.select(0, 2, 2);
        // A bare caret takes the whole note, line break included. The calls before the answers are
        // set still create their events.
        f.notes.remind(0);
        f.fakes.prompts.answers = {false};
        // This prompt is declined, so no event is created; three events come from four calls.
        f.notes.remind(0);
        f.type(0, QString(300, QLatin1Char('x')));
        // The event text is capped: the word and its space take 12 characters, plus 300 'x',
        // giving 312, which is cut to 254.
        f.notes.remind(0);
        QCOMPARE(f.events.size(), 3);
        QCOMPARE(f.events[0], QStringLiteral("Напоминание EUR"));
        QCOMPARE(f.events[1], QStringLiteral("Напоминание buy EUR\nat 1.08"));
        QCOMPARE(f.events[2].size(), 254);
    }

    void openInEditorSavesFirst()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        f.type(2, QStringLiteral("fresh"));
        // The changed note is written first, then the fake shell records the path it was asked to
        // open.
        f.notes.openInEditor(2);
        QCOMPARE(f.fakes.shell.opened, QStringList{f.dir.path(QStringLiteral("note3.rtf"))});
        QVERIFY(f.dir.read(QStringLiteral("note3.rtf")).contains("fresh"));
    }

    void insertDateTimeReplacesTheSelection()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        // The fake clock gives a fixed local time, so the inserted text is known in advance.
        f.fakes.clock.setLocal(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7)));
        f.type(0, QStringLiteral("at XX ok"));
        f.select(0, 3, 5);
        f.notes.insertDateTime(0);
        // The date has a two-digit day and month, and the hour has no leading zero, as the
        // expected text shows.
        QCOMPARE(f.note(0)->toPlainText(), QStringLiteral("at 05.03.2026 9:05:07 ok"));
    }

    void chosenFontAppliesToTheSelection()
    {
        NotesFixture f;
        f.notes.load(f.dir.appDir());
        f.type(0, QStringLiteral("abc def"));
        f.select(0, 0, 3);
        int asked = 0;
        // The first call returns no font and must change nothing; the second returns a 20-pixel
        // font.
        f.notes.setChooseFont([&asked](const QFont &) -> std::optional<QFont> {
            ++asked;
            if (asked == 1)
                return std::nullopt;
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(20);
            return font;
        });
        f.notes.chooseFont(0);
        QVERIFY(f.note(0)->currentFont().pixelSize() != 20);
        f.notes.chooseFont(0);
        QCOMPARE(f.note(0)->currentFont().pixelSize(), 20);
        f.select(0, 5, 5);
        // The caret in "def" still shows the old size, so the font went only to the selection.
        QVERIFY(f.note(0)->currentFont().pixelSize() != 20);
    }
};

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(TestQuickNotes)
#include "test_quicknotes.moc"
