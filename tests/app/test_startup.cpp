// The start-up runner and the window shape.
#include "TableQuery.h"
#include "app/DataBackupJournal.h"
#include "app/StartupLeftovers.h"
#include "app/StartupSequence.h"
#include "app/WindowShape.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates or truncates the file and checks that every byte was written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lists every entry, hidden and system ones included, sorted by name, so listings taken before and
// after compare in a stable order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// A table with committed rows, and a writer killed in the middle of a large change: the change's pages are
/// partly in the file already, and only the journal it left knows the rows as they were.
void killWriterHalfway(const QString &table)
{
    // Commits one row, 'kept', which must be all that remains once the journal is played back.
    QVERIFY(TableQuery::exec(table, "CREATE TABLE phone(Fio VARCHAR(50)); INSERT INTO phone VALUES ('kept');"));
    // The change runs in a child process, so its abrupt end leaves the journal as a killed writer
    // would, without touching this process.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(table.toUtf8().constData(), &db);
        // cache_size=1 makes SQLite spill changed pages into the database file before any commit;
        // 2000 rows of 100 characters make the change large enough for that.
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN; DELETE FROM phone; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                     "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO phone SELECT printf('%0100d', i) FROM n;",
                     nullptr, nullptr, nullptr);
        _exit(0); // no commit, no rollback: as a kill leaves it
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // Without the journal the playback check below would prove nothing.
    QVERIFY(QFile::exists(table + "-journal"));
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Steps "folder", "notes", "settings" (needs folder), "tables" (needs folder and restore), "restore" is
    // added before "tables" and needs folder, "scheduler" (needs tables): which ones fail, and what runs.
    void aFailingStepIsReportedAndTheOthersRun_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QStringList>("leftOut");
        // Listed in the order the steps are added, which is the order they start in.
        const QStringList all{"folder", "notes", "settings", "restore", "tables", "scheduler"};
        QTest::newRow("none fails") << QStringList() << all << QStringList();
        QTest::newRow("a note cannot be read: settings, tables and scheduler still run")
            << QStringList{"notes"} << all << QStringList();
        QTest::newRow("two independent failures, both reported")
            << QStringList{"notes", "settings"} << all << QStringList();
        // restore failing leaves out tables, which needs it, and scheduler, which needs tables: a
        // failed step's dependents are left out all the way down.
        QTest::newRow("an unfinished restore keeps the tables and what needs them shut")
            << QStringList{"restore"} << QStringList{"folder", "notes", "settings", "restore"}
            << QStringList{"tables", "scheduler"};
        // settings and restore need the folder directly, tables and scheduler through them; only
        // notes needs nothing.
        QTest::newRow("the folder unknown: only what needs no folder")
            << QStringList{"folder"} << QStringList{"folder", "notes"}
            << QStringList{"settings", "restore", "tables", "scheduler"};
        QTest::newRow("the last step fails") << QStringList{"scheduler"} << all << QStringList();
    }
    void aFailingStepIsReportedAndTheOthersRun()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, ran);
        QFETCH(QStringList, leftOut);
        StartupSequence seq;
        QStringList started;
        // Each step records its name when started and throws a Failure when listed as failing; run
        // must catch it and go on.
        auto step = [&](const QString &name) {
            return [&started, &failing, name] {
                started << name;
                if (failing.contains(name))
                    throw Failure(QStringLiteral("Unable to write to /x/") + name);
            };
        };
        seq.add("folder", step("folder"));
        seq.add("notes", step("notes"));
        seq.add("settings", step("settings"), {"folder"});
        seq.add("restore", step("restore"), {"folder"});
        seq.add("tables", step("tables"), {"folder", "restore"});
        seq.add("scheduler", step("scheduler"), {"tables"});
        QStringList reported;
        // run gives true only when every step completed; the callback receives the text of each
        // failure.
        const bool whole = seq.run([&](const QString &t) {
            reported << t;
        });
        QCOMPARE(whole, failing.isEmpty());
        QCOMPARE(started, ran);
        // leftOut lists steps never started because something they need did not complete; failed
        // lists steps that threw.
        QCOMPARE(seq.leftOut(), leftOut);
        QCOMPARE(seq.failed(), failing);
        // Each failure reported once, in the order of the steps.
        QStringList expected;
        for (const QString &name : failing)
            expected << QStringLiteral("Unable to write to /x/") + name;
        QCOMPARE(reported, expected);
        // A started step counts as completed exactly when it did not throw.
        for (const QString &name : std::as_const(ran)) {
            QCOMPARE(seq.completed().contains(name), !failing.contains(name));
        }
    }

    void aStopLeavesOutEveryLaterStep()
    {
        StartupSequence seq;
        QStringList ran;
        seq.add("one", [&] {
            ran << "one";
            // stop() inside a running step: that step still ran, every later step is skipped, and
            // run reports false though nothing threw.
            seq.stop();
        });
        seq.add("two", [&] {
            ran << "two";
        });
        QVERIFY(!seq.run([](const QString &) {}));
        QCOMPARE(ran, QStringList{"one"});
    }

    void everyStepRunsWhenNoneFails()
    {
        StartupSequence seq;
        int n = 0;
        for (int i = 0; i < 5; ++i)
            seq.add(QString::number(i), [&] {
                ++n;
            });
        // A report for any step fails the test, so a clean run must never call the callback.
        QVERIFY(seq.run([](const QString &) {
            QFAIL("nothing to report");
        }));
        QCOMPARE(n, 5);
    }

    void leftoversOfTheProgramsOwnWritesGo_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("restoreJournal");
        // Leftovers of the program's writes: a target name plus a dot and six characters, and a
        // restore journal with such a suffix.
        const QStringList temporaries{"note2.rtf.Ab3xYz",
                                      "veltrane.ini.q1W2e3",
                                      "RUS.ini.000000",
                                      "alarm.cds.aBcDeF",
                                      "alarm.cds.aBcDeF-journal",
                                      "message12.mp3.zzzzzz",
                                      ".veltrane-restore-journal.123abc"};
        const QStringList restoreFiles{".alarm.cds.veltrane-copy",         ".note1.rtf.veltrane-copy",
                                       ".phone.cds.veltrane-copy-journal", ".alarm.old.veltrane-stash",
                                       ".note3_old.rtf.veltrane-stash",    ".econom.cds.veltrane-stash"};
        // Look-alikes that must stay: five or seven characters after the name, names the cleaner
        // does not take as its own such as letter.rtf, notes.txt, note5.rtf and lowercase rus.ini,
        // and copies without the restore's suffix.
        const QStringList theUsers{"note2.rtf",
                                   "veltrane.ini",
                                   "note2.rtf.bak",
                                   "note2.rtf.Ab3xY",
                                   "note2.rtf.Ab3xYz7",
                                   "letter.rtf.Ab3xYz",
                                   "notes.txt.Ab3xYz",
                                   "alarm.old",
                                   "note1_old.rtf",
                                   ".alarm.cds.copy",
                                   ".letter.rtf.veltrane-copy",
                                   "rus.ini.Ab3xYz",
                                   "note5.rtf.Ab3xYz"};
        QTest::newRow("temporary files of the program's writes") << temporaries + theUsers << temporaries << false;
        QTest::newRow("a restore's copies and kept files") << restoreFiles + theUsers << restoreFiles << false;
        // With a restore journal present, the restore's copies and stashes count as its own and
        // stay; the other temporaries still go.
        QTest::newRow("a restore's files while its journal is there are its own")
            << restoreFiles + temporaries << temporaries << true;
    }
    void leftoversOfTheProgramsOwnWritesGo()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, removed);
        QFETCH(bool, restoreJournal);
        QTemporaryDir dir;
        const QString app = dir.path() + '/';
        for (const QString &name : files)
            writeFile(app + name, "x");
        if (restoreJournal)
            writeFile(app + DataBackupJournal::fileName, "veltrane restore journal\n");
        // Not regular files, though named like leftovers: left alone.
        QVERIFY(QDir(app).mkdir("note1.rtf.Ab3xYz"));
        QVERIFY(QFile::link(app + "elsewhere", app + "note3.rtf.Ab3xYz"));
        QVERIFY(mkfifo((app + "note4.rtf.Ab3xYz").toUtf8().constData(), 0600) == 0);
        // The expected listing is taken after everything is made, so the directory, link and FIFO
        // must still be there afterwards.
        QStringList expected = entries(app);
        for (const QString &name : removed)
            expected.removeOne(name);

        // clean returns the names it removed in no promised order, hence the sort on both sides.
        QStringList got = StartupLeftovers::clean(app);
        got.sort();
        QStringList want = removed;
        want.sort();
        QCOMPARE(got, want);
        QCOMPARE(entries(app), expected);
    }

    void aTablesJournalIsPlayedBackOrRemovedWhenStale()
    {
        QTemporaryDir dir;
        const QString app = dir.path() + '/';
        // A writer killed halfway: its journal puts the table back as it was, and then goes.
        killWriterHalfway(app + "phone.cds");
        // Afterwards the journal must be gone, and the table must hold only the committed row and
        // pass SQLite's integrity check.
        StartupLeftovers::clean(app);
        QVERIFY(!QFile::exists(app + "phone.cds-journal"));
        QCOMPARE(TableQuery::rows(app + "phone.cds", "SELECT Fio FROM phone"), QStringList{"kept"});
        QCOMPARE(TableQuery::rows(app + "phone.cds", "PRAGMA integrity_check"), QStringList{"ok"});

        // A journal with nothing in it to undo, and one beside a table that is gone: both go; the tables stay.
        QVERIFY(TableQuery::exec(app + "alarm.cds", "CREATE TABLE alarm(id INTEGER PRIMARY KEY, Execute TEXT);"
                                                    "INSERT INTO alarm(Execute) VALUES ('call');"));
        // An empty journal holds nothing to undo.
        writeFile(app + "alarm.cds-journal", "");
        // A 4096-byte journal with no table beside it.
        writeFile(app + "econom.cds-journal", QByteArray(4096, '\x01'));
        const QStringList removed = StartupLeftovers::clean(app);
        // Here the removed names come back in name order, alarm before econom.
        QCOMPARE(removed, (QStringList{"alarm.cds-journal", "econom.cds-journal"}));
        QCOMPARE(TableQuery::rows(app + "alarm.cds", "SELECT Execute FROM alarm"), QStringList{"call"});
        // Removing a stale journal never creates the missing table.
        QVERIFY(!QFile::exists(app + "econom.cds"));

        // Beside a file that is not a table, the journal is not ours to judge.
        writeFile(app + "phone.cds", "not a table");
        writeFile(app + "phone.cds-journal", "something");
        // Nothing removed, and the journal stays.
        QCOMPARE(StartupLeftovers::clean(app), QStringList());
        QVERIFY(QFile::exists(app + "phone.cds-journal"));
    }

    void leftCornersRoundRightCornersSquare_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        // A 510 by 290 region: column 0 is cut at both corners by the curve, column 509 is the
        // last inside, and 510 is outside.
        QTest::newRow("top-left corner cut") << QPoint(0, 0) << false;
        QTest::newRow("bottom-left corner cut") << QPoint(0, 289) << false;
        QTest::newRow("top-right corner square") << QPoint(509, 0) << true;
        QTest::newRow("bottom-right corner square") << QPoint(509, 289) << true;
        // Halfway down, the left edge is inside, so only the corners are cut.
        QTest::newRow("left edge middle") << QPoint(0, 145) << true;
        // Ten pixels in, the top edge is already inside the shape.
        QTest::newRow("top edge past the curve") << QPoint(10, 0) << true;
        QTest::newRow("outside to the right") << QPoint(510, 10) << false;
    }
    void leftCornersRoundRightCornersSquare()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        QCOMPARE(WindowShape::roundLeftCorners(QSize(510, 290)).contains(point), inside);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
