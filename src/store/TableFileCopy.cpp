/*
 * Makes a checked copy of a table file with SQLite's online backup, and checks that a file holds a
 * named table with given fields. Both entry points open files only through openSource, which
 * refuses anything but a regular file and opens read-only with a busy timeout. copy() runs the
 * source's integrity check before it removes whatever is at the target. backupInto then writes
 * every page under one read transaction of the source, and the copy's size and integrity are
 * checked afterwards. Any failure on the way removes the target and its journal before the
 * exception goes on; source problems name the source, copy problems name the reported target.
 */
#include "store/TableFileCopy.h"

#include "files/SafeFile.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sqlite3.h>

namespace {

// Deleter that lets std::unique_ptr close a connection on every exit path, including the throws of
// the checks below.
struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// Builds the source-side failure text in the form "Table file "<path>" <what>", with the path in
// native separators.
Failure sourceFailure(const QString &path, const QString &what)
{
    return Failure(QStringLiteral("Table file \"%1\" %2").arg(QDir::toNativeSeparators(path), what));
}

Failure unableToWrite(const QString &path)
{
    return Failure(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

QString message(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Connection openSource(const QString &path)
{
    // Only a regular file of its own is read, never what a link points at or a FIFO that would block.
    if (!SafeFile::isRegularFile(path))
        throw sourceFailure(path, QStringLiteral("is not a regular file"));
    sqlite3 *raw = nullptr;
    // The source is opened read-only, so copying a file in use never writes to it.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owned before rc is checked, because sqlite3_open_v2 can return a handle even when it fails,
    // and that handle must still be closed; its error text is read before it goes.
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw sourceFailure(path, QStringLiteral("cannot be opened (%1)").arg(raw ? message(raw) : QString()));
    // A source locked by another writer is retried for up to 2000 ms before a statement reports
    // busy.
    sqlite3_busy_timeout(raw, 2000);
    return db;
}

bool exec(sqlite3 *db, const char *sql)
{
    // True only for SQLITE_OK; on failure the reason stays readable through message(db).
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// The single integer a pragma returns, or -1.
qint64 pragmaInteger(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    // -1 covers both a prepare that failed and a statement that gave no row; sqlite3_finalize
    // accepts the null statement a failed prepare leaves.
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

/// SQLite's integrity check: empty when sound, else its first finding.
QString integrityProblem(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    QString problem;
    // integrity_check(1) stops at the first error, so one row answers: "ok" or the first finding.
    // A prepare or step that fails, for example on a file that is not a database, is reported with
    // the connection's error text.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK)
        problem = message(db);
    else if (sqlite3_step(st) != SQLITE_ROW)
        problem = message(db);
    else if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) != QLatin1String("ok"))
        problem = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return problem;
}

/// Writes the source's pages into the file at target; returns the size the copy must have.
qint64 backupInto(sqlite3 *source, const QString &sourcePath, const QString &target, const QString &reported)
{
    sqlite3 *raw = nullptr;
    // The target is created when absent; copy() has already removed any earlier file, so the
    // backup starts from an empty database.
    const int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection dest(raw);
    // The copy reaches the disk before the backup reports it done.
    if (rc != SQLITE_OK || !exec(dest.get(), "PRAGMA synchronous=FULL"))
        throw unableToWrite(reported);
    // One read transaction around the page count and the copy: both see the same state of the file.
    if (!exec(source, "BEGIN") || pragmaInteger(source, "SELECT count(*) FROM sqlite_master") < 0)
        throw sourceFailure(sourcePath, QStringLiteral("is not a table file (%1)").arg(message(source)));
    // Read inside the same transaction as the backup, so a concurrent commit cannot make the count
    // and the copy disagree; for example 12 pages of 4096 bytes give an expected 49152 bytes.
    const qint64 expected = pragmaInteger(source, "PRAGMA page_count") * pragmaInteger(source, "PRAGMA page_size");
    if (expected <= 0) {
        exec(source, "ROLLBACK");
        throw sourceFailure(sourcePath, QStringLiteral("is empty"));
    }
    sqlite3_backup *backup = sqlite3_backup_init(dest.get(), "main", source, "main");
    if (!backup) {
        exec(source, "ROLLBACK");
        throw unableToWrite(reported);
    }
    // A page count of -1 copies all remaining pages in one call, and only SQLITE_DONE means every
    // page was written.
    const int stepped = sqlite3_backup_step(backup, -1);
    // finish is always called to release the backup object, and its result is checked too, since
    // it carries errors met while stepping.
    const int finished = sqlite3_backup_finish(backup);
    // Ends the read transaction in every outcome, so the source connection does not keep holding
    // its shared lock.
    exec(source, "ROLLBACK");
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw unableToWrite(reported);
    return expected;
}

} // namespace

void TableFileCopy::copy(const QString &source, const QString &target, const QString &reportedTarget)
{
    // An empty reportedTarget falls back to the real target path in every message below.
    const QString reported = reportedTarget.isEmpty() ? target : reportedTarget;
    Connection src = openSource(source);
    // A problem of the source is the source's, reported as such before anything is written.
    const QString problem = integrityProblem(src.get());
    if (!problem.isEmpty())
        throw sourceFailure(source, QStringLiteral("is not a sound table file (%1)").arg(problem));
    // The old target is removed only after the source has proved sound, so a damaged source leaves
    // an earlier copy in place.
    if (SafeFile::exists(target) && !QFile::remove(target))
        throw unableToWrite(reported);
    try {
        const qint64 expected = backupInto(src.get(), source, target, reported);
        // A size other than page_count times page_size means not every page reached the file.
        if (QFileInfo(target).size() != expected)
            throw unableToWrite(reported);
        // The copy is reopened like any source and checked on its own; a finding there is reported
        // only as a failed write to the target.
        Connection check = openSource(target);
        if (!integrityProblem(check.get()).isEmpty())
            throw unableToWrite(reported);
    } catch (...) {
        // Any exception, Failure or not, removes the partial copy and the journal SQLite may have
        // left beside it, then the same exception goes on.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

void TableFileCopy::verifyFields(const QString &path, const QString &table, const QStringList &fields,
                                 const QString &reportedPath)
{
    const QString reported = reportedPath.isEmpty() ? path : reportedPath;
    Connection db = openSource(path);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr) != SQLITE_OK)
        throw sourceFailure(reported, QStringLiteral("is not a table file (%1)").arg(message(db.get())));
    const QByteArray name = table.toUtf8();
    // SQLITE_TRANSIENT makes SQLite keep its own copy of the text, so the binding does not depend
    // on how long `name` lives.
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QStringList columns;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Anything other than SQLITE_DONE after the loop is a read error, not the end of the rows.
    if (rc != SQLITE_DONE)
        throw sourceFailure(reported, QStringLiteral("is not a table file (%1)").arg(message(db.get())));
    if (columns.isEmpty())
        throw sourceFailure(reported, QStringLiteral("is not a table file (it holds no table \"%1\")").arg(table));
    // Each required field must be among the columns, compared without regard to case; the first
    // one missing is named, so an alarm table holding only id, Tip, Data and Time is refused for
    // "Execute".
    for (const QString &field : fields) {
        if (!columns.contains(field, Qt::CaseInsensitive))
            throw sourceFailure(reported, QStringLiteral("lacks the field \"%1\"").arg(field));
    }
}
