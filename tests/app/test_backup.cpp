// Backup and restore of the tables and notes with real files: the round trip, the checks and refusals, and
// failures (a target that cannot be written, a full disk, a damaged table, a rename refused halfway) that
// must be reported and leave the data the program had.
#include "FakeServices.h"
#include "TableQuery.h"
#include "app/DataBackup.h"
#include "app/DataBackupJournal.h"
#include "platform/Failure.h"
#include "store/DataSet.h"
#include "store/TableSchemas.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using Snapshot = QMap<QString, QByteArray>;

/// Every file of a folder (hidden ones too) with its bytes; a folder inside shows as "<folder>".
Snapshot snapshot(const QString &folder)
{
    // Reads every entry, hidden ones included; a file that cannot be opened maps to empty bytes,
    // so its name still takes part in comparisons.
    Snapshot files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(info.filePath());
        files[info.fileName()]
            = info.isDir() ? QByteArray("<folder>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : "");
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY in a void helper returns only from the helper; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The "<missing>" marker makes an absent file differ from any expected content, including
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/// Real table files with these events and contacts, and four notes, as the program leaves them in `dir`.
void makeData(const QString &dir, const QStringList &events, const QStringList &contacts, const QByteArray &notes)
{
    {
        // openAll creates the empty table files as start-up would; the inner scope closes the data
        // sets before rows are written directly with SQL.
        DataSet phone, alarm, econom;
        TableSchemas::openAll(phone, alarm, econom, dir);
    }
    for (const QString &e : events)
        QVERIFY(TableQuery::exec(dir + "alarm.cds", QStringLiteral("INSERT INTO alarm(Execute) VALUES ('%1')").arg(e)));
    for (const QString &c : contacts)
        QVERIFY(TableQuery::exec(dir + "phone.cds", QStringLiteral("INSERT INTO phone(Fio) VALUES ('%1')").arg(c)));
    // Each of the four notes is `notes` followed by its own digit, so every note differs from the
    // others.
    for (int i = 1; i <= 4; ++i)
        writeFile(dir + QStringLiteral("note%1.rtf").arg(i), notes + QByteArray::number(i));
}

QStringList events(const QString &file)
{
    // ORDER BY id gives the events in the order they were inserted.
    return TableQuery::rows(file, QStringLiteral("SELECT Execute FROM alarm ORDER BY id"));
}

/// The program folder and what the commands call around them.
struct Fixture
{
    QTemporaryDir appRoot;
    QTemporaryDir folderRoot;
    FakePrompts prompts;
    QString backupDir;
    /// What the folder dialog answers; empty is a cancel.
    QString chosen;
    QStringList calls;
    bool closeFails = false;

    QString appDir() const { return appRoot.path() + '/'; }
    QString folder() const { return folderRoot.path(); }

    DataBackup backup()
    {
        // A null `chosen` defaults to the backup folder; an empty but non-null string is kept and
        // reads as a cancel.
        chosen = chosen.isNull() ? folder() : chosen;
        DataBackup::Parts p;
        p.appDir = appDir();
        p.backupDir = &backupDir;
        p.prompts = &prompts;
        // Each hook records its call, so tests can compare the exact sequence of dialog, close,
        // reopen and restart.
        p.chooseFolder = [this](const QString &title, const QString &start) {
            calls << QStringLiteral("choose %1 from %2").arg(title, start);
            return chosen;
        };
        p.closeTables = [this] {
            calls << QStringLiteral("close");
            // closeFails makes closing the tables throw the way a failed save on close would.
            if (closeFails)
                throw Failure(QStringLiteral("Unable to write to econom.cds"));
        };
        p.reopenTables = [this] {
            calls << QStringLiteral("reopen");
        };
        p.restart = [this] {
            calls << QStringLiteral("restart");
        };
        return DataBackup(p);
    }

    QStringList shownKinds() const
    {
        QStringList kinds;
        for (const auto &s : prompts.shown)
            kinds << s.kind;
        return kinds;
    }
};

/// What a test throws from the restore's hook to stop it dead, as a kill would: nothing after it runs.
struct Killed
{};

/// The visible files of a folder: what the program and the user see, without hidden files of a restore.
Snapshot visible(const QString &folder)
{
    Snapshot files = snapshot(folder);
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith('.') ? files.erase(it) : std::next(it);
    return files;
}

/// An SQLite file holding the given statements' tables: sound, but not necessarily a table of the program's.
void makeDatabase(const QString &path, const QString &sql)
{
    // Removed first so the statements build a fresh file rather than adding to a table file
    // already there.
    QFile::remove(path);
    QVERIFY(TableQuery::exec(path, sql));
}

// The full success text of a restore, compared exactly.
const QString kRestoreDone = QStringLiteral("Данные успешно восстановлены из копии. Старые файлы сохранены в каталоге "
                                            "программы с расширением *.old\nПрограмма будет перезапущена");

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void backupThenRestoreBringsTheDataBack()
    {
        Fixture fx;
        makeData(fx.appDir(), {"buy EUR", "sell GBP"}, {"Broker"}, "{\\rtf1 saved }");
        // An ini file that must come through the restore untouched, showing that only tables and
        // notes are replaced.
        writeFile(fx.appDir() + "veltrane.ini", "[Form]\n");
        // backupDir is where the dialog starts, and it becomes the chosen folder after a success.
        fx.backupDir = QStringLiteral("/old/choice");

        fx.backup().backup();
        QCOMPARE(fx.calls, QStringList{"choose Выберите каталог куда сохранить файлы from /old/choice"});
        QCOMPARE(fx.prompts.shown.size(), 1);
        QCOMPARE(fx.prompts.shown[0].title, QStringLiteral("OK"));
        QCOMPARE(fx.prompts.shown[0].text, QStringLiteral("Резервное копирование успешно выполнено"));
        QCOMPARE(fx.backupDir, fx.folder());
        // Tables and notes, nothing else, and no temporary file left behind.
        QCOMPARE(snapshot(fx.folder()).keys(), (QStringList{"alarm.cds", "econom.cds", "note1.rtf", "note2.rtf",
                                                            "note3.rtf", "note4.rtf", "phone.cds"}));
        QCOMPARE(events(fx.folder() + "/alarm.cds"), (QStringList{"buy EUR", "sell GBP"}));
        QCOMPARE(readFile(fx.folder() + "/note2.rtf"), QByteArray("{\\rtf1 saved }2"));

        // Life goes on after the backup: an event more, a note changed, a contact gone.
        QVERIFY(TableQuery::exec(fx.appDir() + "alarm.cds", "INSERT INTO alarm(Execute) VALUES ('later')"));
        // The phone table is emptied, so after the restore "Broker" can only have come from the
        // backup.
        QVERIFY(TableQuery::exec(fx.appDir() + "phone.cds", "DELETE FROM phone"));
        writeFile(fx.appDir() + "note1.rtf", "{\\rtf1 newer }");
        // What the program folder holds just before the restore, used to check the set-aside
        // copies.
        const Snapshot before = snapshot(fx.appDir());

        fx.calls.clear();
        fx.prompts.shown.clear();
        fx.backupDir = QStringLiteral("/elsewhere");
        fx.backup().restore();
        // A restore asks for the folder, closes the tables and asks for a restart; on success
        // there is no reopen.
        QCOMPARE(fx.calls, (QStringList{"choose Выберите каталог откуда восстановить файлы from /elsewhere", "close",
                                        "restart"}));
        QCOMPARE(fx.shownKinds(), (QStringList{"question", "information"}));
        QCOMPARE(fx.prompts.shown[0].text,
                 QStringLiteral("Вы действительно хотите восстановить базу из резервной копии?"));
        QCOMPARE(fx.prompts.shown[1].title, QStringLiteral("OK"));
        QCOMPARE(fx.prompts.shown[1].text, kRestoreDone);
        QCOMPARE(fx.backupDir, fx.folder());

        // The backup's data in place; what was replaced is kept under the set-aside names.
        QCOMPARE(events(fx.appDir() + "alarm.cds"), (QStringList{"buy EUR", "sell GBP"}));
        QCOMPARE(TableQuery::rows(fx.appDir() + "phone.cds", "SELECT Fio FROM phone"), QStringList{"Broker"});
        QCOMPARE(readFile(fx.appDir() + "note1.rtf"), QByteArray("{\\rtf1 saved }1"));
        // Replaced tables keep their bytes under the .old name; replaced notes keep theirs under
        // _old.rtf.
        QCOMPARE(readFile(fx.appDir() + "alarm.old"), before["alarm.cds"]);
        QCOMPARE(readFile(fx.appDir() + "phone.old"), before["phone.cds"]);
        QCOMPARE(readFile(fx.appDir() + "note1_old.rtf"), QByteArray("{\\rtf1 newer }"));
        QCOMPARE(readFile(fx.appDir() + "veltrane.ini"), QByteArray("[Form]\n"));
        const Snapshot after = snapshot(fx.appDir());
        QCOMPARE(after.keys(), (QStringList{"alarm.cds", "alarm.old", "econom.cds", "note1.rtf", "note1_old.rtf",
                                            "note2.rtf", "note2_old.rtf", "note3.rtf", "note3_old.rtf", "note4.rtf",
                                            "note4_old.rtf", "phone.cds", "phone.old", "veltrane.ini"}));

        // A second restore replaces the set-aside files of the first.
        fx.backup().restore();
        // After the second restore, the set-aside note holds what the first restore put in place,
        // and the list of names is the same.
        QCOMPARE(readFile(fx.appDir() + "note1_old.rtf"), QByteArray("{\\rtf1 saved }1"));
        QCOMPARE(events(fx.appDir() + "alarm.old"), (QStringList{"buy EUR", "sell GBP"}));
        QCOMPARE(snapshot(fx.appDir()).keys(), after.keys());
    }

    void aRestoreWithoutNotesSetsTheNotesAside()
    {
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {}, "{\\rtf1 mine }");
        // A complete backup is made, then its notes are removed: a backup that has no notes.
        makeData(fx.folder() + '/', {"backed up"}, {}, "");
        for (int i = 1; i <= 4; ++i)
            QFile::remove(fx.folder() + QStringLiteral("/note%1.rtf").arg(i));
        fx.backup().restore();
        QVERIFY(fx.calls.contains("restart"));
        QVERIFY(!QFile::exists(fx.appDir() + "note3.rtf")); // the next start creates it empty
        QCOMPARE(readFile(fx.appDir() + "note3_old.rtf"), QByteArray("{\\rtf1 mine }3"));
        QCOMPARE(events(fx.appDir() + "alarm.cds"), QStringList{"backed up"});
    }

    void aCommittedStateIsCopiedWhileAWriteIsUnderWay()
    {
        Fixture fx;
        makeData(fx.appDir(), {"committed"}, {}, "");
        // Another writer (the scheduler of a second copy) has begun a change it has not committed yet.
        sqlite3 *writer = nullptr;
        // A second connection to the program's alarm table, standing for another writer.
        QCOMPARE(sqlite3_open((fx.appDir() + "alarm.cds").toUtf8().constData(), &writer), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock, and the insert stays uncommitted while the backup
        // reads.
        QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO alarm(Execute) VALUES ('half done');", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        // The backup runs while that lock is held and must copy only the committed row.
        fx.backup().backup();
        QCOMPARE(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(writer);
        QCOMPARE(fx.shownKinds(), QStringList{"information"});
        QCOMPARE(events(fx.folder() + "/alarm.cds"), QStringList{"committed"});
        // The copy passes SQLite's own integrity check.
        QCOMPARE(TableQuery::rows(fx.folder() + "/alarm.cds", "PRAGMA integrity_check"), QStringList{"ok"});
    }

    void cancelsAndRefusalsChangeNothing_data()
    {
        // The columns say whether a restore runs, whether the dialog is cancelled, which file to
        // delete from the backup folder (or the marker for choosing the program folder), the
        // answer to the question, and the kinds of prompt expected.
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("backup cancelled") << false << true << QString() << true << QStringList();
        QTest::newRow("restore cancelled") << true << true << QString() << true << QStringList();
        QTest::newRow("restore folder without phone.cds")
            << true << false << QStringLiteral("phone.cds") << true << QStringList{"error"};
        QTest::newRow("restore folder without alarm.cds")
            << true << false << QStringLiteral("alarm.cds") << true << QStringList{"error"};
        QTest::newRow("restore answered no") << true << false << QString() << false << QStringList{"question"};
        QTest::newRow("backup into the program folder itself")
            << false << false << QStringLiteral("<program folder>") << true << QStringList{"error"};
    }
    void cancelsAndRefusalsChangeNothing()
    {
        QFETCH(bool, restore);
        QFETCH(bool, cancel);
        QFETCH(QString, missing);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        makeData(fx.folder() + '/', {"backed up"}, {}, "{\\rtf1 old }");
        const bool intoProgramFolder = missing == "<program folder>";
        if (!missing.isEmpty() && !intoProgramFolder)
            QVERIFY(QFile::remove(fx.folder() + '/' + missing));
        // QString("") is empty but not null, so backup() keeps it as a cancel instead of
        // substituting the folder.
        fx.chosen = cancel ? QString("") : intoProgramFolder ? fx.appDir() : fx.folder();
        fx.backupDir = QStringLiteral("/kept");
        // The single answer given to the confirmation question, if one is asked.
        fx.prompts.answers = {answer};
        const Snapshot app = snapshot(fx.appDir());
        const Snapshot folder = snapshot(fx.folder());

        restore ? fx.backup().restore() : fx.backup().backup();
        QCOMPARE(fx.shownKinds(), shown);
        if (intoProgramFolder) {
            QVERIFY(fx.prompts.shown[0].text.contains("is the program folder"));
        } else if (!missing.isEmpty()) {
            QCOMPARE(fx.prompts.shown[0].title, QStringLiteral("Ошибка"));
            QCOMPARE(fx.prompts.shown[0].text, QStringLiteral("В этом каталоге нет файлов резервной копии!"));
        }
        QCOMPARE(fx.calls.size(), 1); // the dialog, nothing after it
        // backupDir is left as it was when nothing was done.
        QCOMPARE(fx.backupDir, QStringLiteral("/kept"));
        QCOMPARE(snapshot(fx.appDir()), app);
        QCOMPARE(snapshot(fx.folder()), folder);
    }

    void aBackupFileThatCannotBeWrittenIsReportedWithoutSuccess()
    {
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        // An older backup is there; its alarm.cds cannot be replaced (a folder has taken that name).
        makeData(fx.folder() + '/', {"older"}, {"older"}, "{\\rtf1 older }");
        // alarm.cds is replaced by a non-empty folder of the same name, which a file cannot take
        // the place of.
        QVERIFY(QFile::remove(fx.folder() + "/alarm.cds"));
        QVERIFY(QDir(fx.folder()).mkpath("alarm.cds/inside"));

        fx.backup().backup();
        QCOMPARE(fx.shownKinds(), QStringList{"error"});
        // The report names the target path the user sees, not any temporary name.
        QCOMPARE(fx.prompts.shown[0].text, "Unable to write to " + fx.folder() + "/alarm.cds");
        // Every other file was still copied, and nothing half-written was left.
        QCOMPARE(TableQuery::rows(fx.folder() + "/phone.cds", "SELECT Fio FROM phone"), QStringList{"me"});
        QCOMPARE(readFile(fx.folder() + "/note4.rtf"), QByteArray("{\\rtf1 mine }4"));
        // A name starting with a dot would be a leftover temporary file; none may remain.
        for (const QString &name : snapshot(fx.folder()).keys())
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
    }

    void aDamagedTableIsReportedNotCopiedAsIfSound()
    {
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "");
        makeData(fx.folder() + '/', {"older"}, {"older"}, "");
        const QByteArray olderCopy = readFile(fx.folder() + "/phone.cds");
        // 1800 bytes of plain text stand where phone.cds should be: not a database at all.
        writeFile(fx.appDir() + "phone.cds", QByteArray("not a table at all").repeated(100));

        fx.backup().backup();
        QCOMPARE(fx.shownKinds(), QStringList{"error"});
        // The failure is on the source side and names the program's own phone.cds.
        QVERIFY2(fx.prompts.shown[0].text.startsWith("Table file \"" + fx.appDir() + "phone.cds\""),
                 qPrintable(fx.prompts.shown[0].text));
        // The older phone.cds in the backup folder is kept, because the source was refused before
        // the target was removed.
        QCOMPARE(readFile(fx.folder() + "/phone.cds"), olderCopy);
        // The other tables are still backed up.
        QCOMPARE(events(fx.folder() + "/alarm.cds"), QStringList{"mine"});

        // A backup with a damaged table is not restored: nothing of the program's is touched.
        Fixture fx2;
        makeData(fx2.appDir(), {"mine"}, {"me"}, "");
        makeData(fx2.folder() + '/', {"older"}, {"older"}, "");
        // The SQLite header text followed by 4096 filler bytes: it starts like a database file but
        // is not a sound one.
        writeFile(fx2.folder() + "/alarm.cds", QByteArray("SQLite format 3").append(4096, 'x'));
        const Snapshot app = snapshot(fx2.appDir());
        fx2.backup().restore();
        QCOMPARE(fx2.shownKinds(), (QStringList{"question", "error"}));
        QVERIFY(fx2.prompts.shown[1].text.contains(fx2.folder() + "/alarm.cds"));
        // The restore is refused after the question but before the tables are closed.
        QVERIFY(!fx2.calls.contains("close"));
        QCOMPARE(snapshot(fx2.appDir()), app);
    }

    void aRestoreThatCannotFinishPutsEverythingBack()
    {
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        makeData(fx.folder() + '/', {"backed up"}, {"them"}, "{\\rtf1 backed up }");
        // Left by an earlier restore: set-aside files, one of which cannot be moved out of the way.
        writeFile(fx.appDir() + "alarm.old", "earlier");
        // Earlier set-aside files must come through a failed restore byte for byte.
        writeFile(fx.appDir() + "note2_old.rtf", "earlier");
        // A non-empty hidden folder at the stash name of note2_old.rtf makes moving that file
        // aside fail.
        QVERIFY(QDir(fx.appDir()).mkpath(".note2_old.rtf.veltrane-stash/inside"));
        const Snapshot before = snapshot(fx.appDir());

        fx.backup().restore();
        QCOMPARE(fx.shownKinds(), (QStringList{"question", "error"}));
        QCOMPARE(fx.prompts.shown[1].text, "Unable to write to " + fx.appDir() + "note2_old.rtf");
        // After the failure the tables are reopened and no restart is asked for.
        QCOMPARE(fx.calls.mid(1), (QStringList{"close", "reopen"}));
        QCOMPARE(snapshot(fx.appDir()), before);

        // Tables that cannot be closed stop the restore the same way.
        QDir(fx.appDir()).rmpath(".note2_old.rtf.veltrane-stash/inside");
        // With the stash folder gone the restore could go on, so any failure now comes from
        // closing the tables.
        const Snapshot unblocked = snapshot(fx.appDir());
        fx.calls.clear();
        // Closing now throws, which must stop the restore before any file is touched and still
        // reopen the tables.
        fx.closeFails = true;
        fx.backup().restore();
        QCOMPARE(fx.calls.mid(1), (QStringList{"close", "reopen"}));
        QCOMPARE(snapshot(fx.appDir()), unblocked);
    }

    void aFullDiskIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("bigFile");
        QTest::newRow("backup, table too big") << false << "alarm.cds";
        QTest::newRow("backup, note too big") << false << "note1.rtf";
        QTest::newRow("restore, table too big") << true << "alarm.cds";
        QTest::newRow("restore, note too big") << true << "note1.rtf";
    }
    void aFullDiskIsReportedAndChangesNothing()
    {
        QFETCH(bool, restore);
        QFETCH(QString, bigFile);
        if (geteuid() != 0)
            QSKIP("a small file system of its own needs root (as in CI)");
        Fixture fx;
        // The side that is written lives on a 256 KB file system seen only by this test.
        const QString small = restore ? fx.appRoot.path() : fx.folder();
        // A private mount namespace keeps the small file system visible only to this process.
        QVERIFY(unshare(CLONE_NEWNS) == 0);
        // Marking / private, recursively, keeps the new mount from spreading back to the host's
        // namespace.
        QVERIFY(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
        // A 256 KB tmpfs over the side that is written: the program folder for a restore, the
        // backup folder for a backup.
        QVERIFY(mount("tmpfs", small.toUtf8().constData(), "tmpfs", 0, "size=256k") == 0);
        const QString big = (restore ? fx.folder() + '/' : fx.appDir()) + bigFile;
        const QString other = restore ? fx.appDir() : fx.folder() + '/';
        // The data is made after mounting, because files written earlier would be hidden under the
        // tmpfs.
        makeData(other, {"small"}, {"small"}, "{\\rtf1 small }");
        makeData(restore ? fx.folder() + '/' : fx.appDir(), {"x"}, {"y"}, "{\\rtf1 }");
        if (bigFile.endsWith(".cds")) {
            // 3000 rows of 200-digit text hold about 600,000 bytes, well over the 256 KB
            // available.
            QVERIFY(TableQuery::exec(big,
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                                     " INSERT INTO alarm(Execute) SELECT printf('%0200d', i) FROM n"));
        } else {
            // A 600 KB note, more than twice the space available.
            writeFile(big, QByteArray(600 * 1024, 'r'));
        }
        const Snapshot before = snapshot(small);

        restore ? fx.backup().restore() : fx.backup().backup();
        const QString target = (restore ? fx.appDir() : fx.folder() + '/') + bigFile;
        QVERIFY(fx.shownKinds().contains("error"));
        QVERIFY(!fx.shownKinds().contains("information"));
        const QString report = fx.prompts.shown.last().text;
        QVERIFY2(report.contains("Unable to write to " + target), qPrintable(report));
        if (restore) {
            // Nothing of the program's changed, not even a temporary file is left.
            QCOMPARE(snapshot(small), before);
            QVERIFY(!fx.calls.contains("close") && !fx.calls.contains("restart"));
        } else {
            // The old copy of the file that did not fit is still whole; no temporary file is left.
            QCOMPARE(readFile(target), before[bigFile]);
            for (const QString &name : snapshot(small).keys())
                QVERIFY2(!name.startsWith('.'), qPrintable(name));
        }
        // MNT_DETACH unmounts lazily, so the temporary folders can be removed afterwards.
        umount2(small.toUtf8().constData(), MNT_DETACH);
    }

    void onlyTheProgramsOwnFilesTravel()
    {
        // Restore once, back up, type in a note, restore from that backup: the typed text is kept aside.
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 first }");
        QTemporaryDir older;
        makeData(older.path() + '/', {"older"}, {"old"}, "{\\rtf1 older }");
        fx.chosen = older.path();
        // The first restore sets the starting note aside, then puts the older data in place.
        fx.backup().restore();
        QCOMPARE(readFile(fx.appDir() + "note1_old.rtf"), QByteArray("{\\rtf1 first }1"));
        // Files of other kinds, or not the program's, stay where they are.
        writeFile(fx.appDir() + "letter.rtf", "{\\rtf1 a letter }");
        // A sound SQLite file with a .cds name that is not one of the program's tables.
        makeDatabase(fx.appDir() + "other.cds", "CREATE TABLE other(x)");

        fx.chosen = fx.folder();
        fx.backup().backup();
        // The backup holds only the three tables and four notes; letter.rtf and other.cds stay
        // behind.
        QCOMPARE(snapshot(fx.folder()).keys(), (QStringList{"alarm.cds", "econom.cds", "note1.rtf", "note2.rtf",
                                                            "note3.rtf", "note4.rtf", "phone.cds"}));

        writeFile(fx.appDir() + "note1.rtf", "{\\rtf1 typed since }");
        // A folder that does hold set-aside and foreign files (an older program's backup) brings none of them.
        writeFile(fx.folder() + "/note1_old.rtf", "{\\rtf1 from the backup folder }");
        // A set-aside table and a foreign note in the backup folder must not come back with the
        // restore.
        writeFile(fx.folder() + "/alarm.old", "from the backup folder");
        writeFile(fx.folder() + "/letter.rtf", "{\\rtf1 another letter }");
        fx.backup().restore();
        QCOMPARE(fx.calls.last(), QStringLiteral("restart"));
        QCOMPARE(readFile(fx.appDir() + "note1_old.rtf"), QByteArray("{\\rtf1 typed since }"));
        // note1.rtf comes from the backup taken after the first restore, so it holds the older
        // data's note.
        QCOMPARE(readFile(fx.appDir() + "note1.rtf"), QByteArray("{\\rtf1 older }1"));
        // alarm.old now holds the program's alarm table from the moment of this restore, not the
        // backup folder's alarm.old.
        QCOMPARE(events(fx.appDir() + "alarm.old"), QStringList{"older"});
        QCOMPARE(readFile(fx.appDir() + "letter.rtf"), QByteArray("{\\rtf1 a letter }"));
        QCOMPARE(TableQuery::rows(fx.appDir() + "other.cds", "SELECT name FROM sqlite_master"), QStringList{"other"});
        // A finished restore removes its journal.
        QVERIFY(!QFile::exists(fx.appDir() + DataBackupJournal::fileName));
    }

    void aRestoreRefusesATableThatIsNotTheProgramsOwn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("said");
        QTest::newRow("another program's table as phone.cds") << "phone.cds"
                                                              << "CREATE TABLE other(x); INSERT INTO other VALUES (1)"
                                                              << "holds no table \"phone\"";
        QTest::newRow("the phone table as alarm.cds") << "alarm.cds"
                                                      << "CREATE TABLE phone(Fio VARCHAR(50))"
                                                      << "holds no table \"alarm\"";
        // Fields are checked in definition order, so Execute is named as the first field missing.
        QTest::newRow("an event table without its repeat field")
            << "alarm.cds"
            << "CREATE TABLE alarm(id INTEGER PRIMARY KEY AUTOINCREMENT, Tip INTEGER, Data DATE, Time TIME)"
            << "lacks the field \"Execute\"";
        // country is the first field missing after title.
        QTest::newRow("a calendar without its impact") << "econom.cds"
                                                       << "CREATE TABLE econom(title VARCHAR(50))"
                                                       << "lacks the field \"country\"";
    }
    void aRestoreRefusesATableThatIsNotTheProgramsOwn()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QString, said);
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        makeData(fx.folder() + '/', {"backed up"}, {"them"}, "{\\rtf1 backed up }");
        makeDatabase(fx.folder() + '/' + file, sql);
        const Snapshot app = snapshot(fx.appDir());

        fx.backup().restore();
        QCOMPARE(fx.shownKinds(), (QStringList{"question", "error"}));
        const QString report = fx.prompts.shown[1].text;
        // The failure names the backup folder's file, not the program's.
        QVERIFY2(report.startsWith("Table file \"" + fx.folder() + '/' + file + "\" "), qPrintable(report));
        QVERIFY2(report.contains(said), qPrintable(report));
        QVERIFY(!fx.calls.contains("close"));
        QCOMPARE(snapshot(fx.appDir()), app);
    }

    // A restore killed before each of its changes in the program folder, then the next start: before the
    // restore is committed everything is as it was, after it the restore is whole; a kill while undoing or
    // finishing is mended by the start after that. Nothing is ever missing, and nothing of the restore is left.
    void aRestoreCutShortIsUndoneOrFinishedAtTheNextStart()
    {
        // One full run counts the changes and notes from which one on the journal says the restore is made.
        Fixture model;
        // A model run with the same data as every row below, to count the changes and find the
        // commit point.
        makeData(model.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        writeFile(model.appDir() + "alarm.old", "set aside earlier");
        makeData(model.folder() + '/', {"backed up"}, {"them"}, "{\\rtf1 backed up }");
        const Snapshot before = visible(model.appDir());
        int changes = 0;
        int committedFrom = -1;
        {
            DataBackup b = model.backup();
            // Before each change it records whether the journal already says "committed";
            // committedFrom is the first change made after that.
            b.setBeforeChange([&] {
                const QByteArray journal = readFile(model.appDir() + DataBackupJournal::fileName);
                if (committedFrom < 0 && journal.contains("committed"))
                    committedFrom = changes;
                ++changes;
            });
            b.restore();
        }
        QVERIFY(model.calls.contains("restart"));
        const Snapshot after = visible(model.appDir());
        QCOMPARE(events(model.appDir() + "alarm.cds"), QStringList{"backed up"});
        // More than ten changes and a commit point strictly inside them, so kills on both sides of
        // the commit are tried.
        QVERIFY(changes > 10);
        QVERIFY(committedFrom > 0 && committedFrom < changes);

        // Every kill point, each combined with no recovery kill (-1) or a first recovery killed at
        // step 0 to 3.
        for (int killAt = 0; killAt < changes; ++killAt) {
            for (int recoveryKillAt = -1; recoveryKillAt < 4; ++recoveryKillAt) {
                const QString row
                    = QStringLiteral("killed before change %1, recovery killed at %2").arg(killAt).arg(recoveryKillAt);
                Fixture fx;
                makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
                writeFile(fx.appDir() + "alarm.old", "set aside earlier");
                makeData(fx.folder() + '/', {"backed up"}, {"them"}, "{\\rtf1 backed up }");
                int n = 0;
                DataBackup b = fx.backup();
                b.setBeforeChange([&] {
                    // Throwing Killed at change killAt stops the restore with nothing after it
                    // run, and leaves no restart.
                    if (n++ == killAt)
                        throw Killed{};
                });
                bool killed = false;
                try {
                    b.restore();
                } catch (const Killed &) {
                    killed = true;
                }
                QVERIFY2(killed, qPrintable(row));
                QVERIFY2(!fx.calls.contains("restart"), qPrintable(row));

                // Whether the killed restore left a journal, which decides whether the user must
                // be told later.
                const bool journalLeft = QFile::exists(fx.appDir() + DataBackupJournal::fileName);
                bool recoveredAlready = false;
                if (recoveryKillAt >= 0) {
                    int m = 0;
                    try {
                        // A first recovery that may itself be killed at step recoveryKillAt; if it
                        // finishes, the restore counts as already recovered.
                        DataBackupJournal(fx.appDir(), [&] {
                            if (m++ == recoveryKillAt)
                                throw Killed{};
                        }).recover();
                        recoveredAlready = true;
                    } catch (const Killed &) {}
                }
                // The next start's recovery must leave the folder either exactly as before the
                // restore or exactly as after it.
                const QString told = DataBackup::recoverUnfinished(fx.appDir());
                // A kill at or after the commit point means the restore must be finished; a kill
                // before it means it must be undone.
                const bool made = killAt >= committedFrom;
                QCOMPARE(visible(fx.appDir()), made ? after : before);
                // The user hears of a restore that was undone, and only then.
                const bool undone = journalLeft && !made && !recoveredAlready;
                QVERIFY2(undone ? told.contains(fx.folder()) : told.isEmpty(), qPrintable(row + ": " + told));
                // The only hidden names allowed to remain are those ending in ".veltrane-copy".
                for (const QString &name : snapshot(fx.appDir()).keys())
                    QVERIFY2(!name.startsWith('.') || name.endsWith(".veltrane-copy"), qPrintable(row + ": " + name));
                // A second recovery finds nothing left to do and reports nothing.
                QCOMPARE(DataBackup::recoverUnfinished(fx.appDir()), QString());
            }
        }
    }

    void aJournalThatIsNotOneIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("journal");
        // 16 bytes beginning with two control bytes; the length is given because the bytes contain
        // a zero.
        QTest::newRow("garbage") << QByteArray("\x00\x01 not a journal", 16);
        QTest::newRow("a move out of the folder")
            << QByteArray("veltrane restore journal\nsource\t/b\nmove\t../alarm.cds\talarm.old\n");
        // A line kind the journal does not know.
        QTest::newRow("an unknown line") << QByteArray("veltrane restore journal\nsource\t/b\nremove\talarm.cds\n");
    }
    void aJournalThatIsNotOneIsReportedAndKept()
    {
        QFETCH(QByteArray, journal);
        Fixture fx;
        makeData(fx.appDir(), {"mine"}, {"me"}, "{\\rtf1 mine }");
        writeFile(fx.appDir() + DataBackupJournal::fileName, journal);
        const Snapshot before = snapshot(fx.appDir());
        // A journal that cannot be read is reported, and it is neither carried out nor removed.
        QVERIFY_THROWS_EXCEPTION(Failure, DataBackup::recoverUnfinished(fx.appDir()));
        QCOMPARE(snapshot(fx.appDir()), before);
        // And no restore starts over it: the files it names are left for the user.
        makeData(fx.folder() + '/', {"backed up"}, {}, "");
        // A new restore refuses while that journal is present, after closing, and reopens the
        // tables.
        fx.backup().restore();
        QCOMPARE(fx.shownKinds(), (QStringList{"question", "error"}));
        QCOMPARE(fx.calls.mid(1), (QStringList{"close", "reopen"}));
        QCOMPARE(snapshot(fx.appDir()), before);
    }
};

// Runs without a GUI, since every prompt and dialog goes through the fixture's fakes.
QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
