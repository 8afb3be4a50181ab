// One table file on disk: an SQLite database holding one table named after the file, its indexes and counter.
#pragma once

#include "store/TableDefs.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class SqliteDb;

/// The structure a table file holds besides its rows.
struct TableLayout
{
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    int autoIncColumn = -1; ///< the column the store numbers itself, -1 when there is none
    qint64 lastAutoInc = 0; ///< the highest number ever given, also to rows deleted since
};

/// One row of a table file: its identity in the file and the values of its fields (as FieldValues holds them).
struct TableRow
{
    qint64 rowid = 0;
    QList<QVariant> values;
};

/*
 * Every failure throws Failure with a text that names the file. The file is never written before its
 * layout has been read and found to be a table file (see readLayout()).
 *
 *   TableFile file(path);                 // the table inside is named after the file's base name
 *   file.connect();
 *   TableLayout layout = file.readLayout();
 *   file.makeWritesDurable();
 *   QList<TableRow> rows = file.readRows();
 *   qint64 rowid = file.insertRow(values);    // its own transaction, or inside beginTransaction()
 */
class TableFile
{
public:
    explicit TableFile(const QString &path = QString());
    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    void setPath(const QString &path);
    QString path() const { return m_path; }
    /// The name of the table inside the file ("alarm" for ".../alarm.cds").
    QString tableName() const;
    /// Throws Failure: "Table file "<path>" " followed by `what`.
    [[noreturn]] void fail(const QString &what) const;
    /// Fails (naming the file) unless a regular file is at the path: whenMissing when nothing is there.
    void requireRegularFile(const QString &whenMissing) const;

    /// Makes the file, whole, with these fields and indexes where nothing is (never replacing a file);
    /// leaves no connection open.
    void create(const QList<FieldDef> &fields, const QList<IndexDef> &indexes);

    /// Opens the connection that the layout and rows are read and written through (the file must exist).
    void connect();
    /// connect() and makeWritesDurable() for a file that create() has just made.
    void connectForWrites();
    void disconnect();
    bool isConnected() const { return m_db != nullptr; }

    /// Reads the fields from the columns' declared types, the indexes and the counter. The fields become
    /// those that rows are read and written with. Fails ("is not a table file") for anything else.
    TableLayout readLayout();
    /// Every later write goes through a journal beside the file and reaches the disk before it counts.
    void makeWritesDurable();
    /// Every row in the order of the file.
    QList<TableRow> readRows();

    /// Each is one transaction of its own, or part of the one beginTransaction() opened.
    qint64 insertRow(const QList<QVariant> &values);
    void updateRow(qint64 rowid, const QList<QVariant> &values);
    void deleteRow(qint64 rowid);

    /// Replaces every row of the file by `rows` (rowid 0: not stored) and raises the counter to at least
    /// `lastAutoInc`, in one transaction on a connection of its own; the file must still be there.
    void writeAll(const QList<TableRow> &rows, qint64 lastAutoInc);

    /// A transaction spanning several writes; ended by commitTransaction() or rollbackTransaction().
    void beginTransaction();
    /// Fails when the changes did not reach the file; they are undone then.
    void commitTransaction();
    /// Undoes the open transaction. Returns why it could not be undone, empty when it was (or when SQLite
    /// had already undone it itself, as it does after some failed writes).
    QString rollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }

private:
    /// Runs work inside the open transaction or in one of its own; a failure is reported as a failed write.
    template<typename Work>
    void write(Work &&work);
    QString columnList() const;

    QString m_path;
    QList<FieldDef> m_fields;
    int m_autoIncColumn = -1;
    std::unique_ptr<SqliteDb> m_db;
    bool m_inTransaction = false;
};
