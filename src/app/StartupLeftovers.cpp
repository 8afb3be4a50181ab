#include "app/StartupLeftovers.h"

#include "app/DataBackupJournal.h"
#include "files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

const char *const kTables[] = {"alarm", "phone", "econom"};

// The program's own files that are written under a temporary name first; `[A-Z]{3}\.ini` is a language file,
// the recordings are named after their sound.
const QRegularExpression kTemporary(
    QStringLiteral(R"(^(veltrane\.ini|note[1-4]\.rtf|(alarm|phone|econom)\.cds|[A-Z]{3}\.ini|[A-Za-z0-9_]+\.mp3|)"
                   R"(\.veltrane-restore-journal)\.[A-Za-z0-9]{6}(-journal)?$)"));
// A restore's copy on its way in, and what a rename of a restore keeps until it is committed.
const QRegularExpression
    kRestoreFile(QStringLiteral(R"(^\.((alarm|phone|econom)\.cds|note[1-4]\.rtf)\.veltrane-copy(-journal)?$|)"
                                R"(^\.((alarm|phone|econom)\.(cds|old)|note[1-4](_old)?\.rtf)\.veltrane-stash$)"));

/// Whether the journal beside a table file is one no change needs any more. SQLite rolls a hot journal back
/// into the table when a write transaction begins; a journal still there while this connection holds the
/// table's write lock is one SQLite did not want.
bool journalIsStale(const QString &table, const QString &journal)
{
    if (!SafeFile::exists(table))
        return true; // the table is made anew, and a journal left from an older one would be played into it
    if (!SafeFile::isRegularFile(table))
        return false;
    // SQLite would play a journal into any file it is given; a file that is not a table is left as it is, and its
    // journal with it.
    QFile head(table);
    if (!head.open(QIODevice::ReadOnly) || head.read(16) != QByteArray("SQLite format 3", 16))
        return false;
    head.close();
    sqlite3 *db = nullptr;
    bool stale = false;
    if (sqlite3_open_v2(QFile::encodeName(table).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr)
               == SQLITE_OK) {
        stale = SafeFile::exists(journal);
        if (stale)
            QFile::remove(journal); // under the write lock, before any change of ours could need one
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return stale;
}

} // namespace

QStringList StartupLeftovers::clean(const QString &appDir)
{
    QStringList removed;
    const QDir dir(appDir);
    const bool restoreUnfinished = DataBackupJournal(appDir).exists();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        const bool ours
            = kTemporary.match(name).hasMatch() || (!restoreUnfinished && kRestoreFile.match(name).hasMatch());
        if (ours && SafeFile::isRegularFile(dir.filePath(name)) && QFile::remove(dir.filePath(name)))
            removed << name;
    }
    for (const char *table : kTables) {
        const QString file = dir.filePath(QLatin1String(table) + QStringLiteral(".cds"));
        const QString journal = file + QStringLiteral("-journal");
        if (!SafeFile::isRegularFile(journal))
            continue;
        if (journalIsStale(file, journal)) {
            QFile::remove(journal);
            removed << QFileInfo(journal).fileName();
        }
    }
    return removed;
}
