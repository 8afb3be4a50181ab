#include "store/TableFile.h"

#include "files/SafeFile.h"
#include "platform/Failure.h"
#include "store/FieldValues.h"
#include "store/SqliteDb.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

namespace {

/// The size n of a column type "CHAR(n)" or "VARCHAR(n)" (given upper case and trimmed; white space allowed
/// around the brackets and the number, which is unsigned decimal digits); nothing for any other type. A size
/// past int reads as 0. Plain string code: no regular expression engine is woken at every start for it.
std::optional<int> charColumnSize(QStringView type)
{
    auto skipSpaces = [&type] {
        while (!type.isEmpty() && type.front().isSpace())
            type = type.mid(1);
    };
    if (type.startsWith(u"VAR"))
        type = type.mid(3);
    if (!type.startsWith(u"CHAR"))
        return std::nullopt;
    type = type.mid(4);
    skipSpaces();
    if (!type.startsWith(u'('))
        return std::nullopt;
    type = type.mid(1);
    skipSpaces();
    qsizetype digits = 0;
    while (digits < type.size() && type[digits].isDigit())
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const QStringView number = type.first(digits);
    type = type.mid(digits);
    skipSpaces();
    if (type != u")")
        return std::nullopt;
    return number.toString().toInt();
}

/// The field type of a column declared `declared` (upper case, trimmed); nothing for a type no field has.
std::optional<FieldDef> fieldOfColumn(const QString &name, const QString &declared, bool primaryKey)
{
    if (const std::optional<int> size = charColumnSize(declared))
        return FieldDef{name, FieldType::String, *size};
    if (declared == QLatin1String("INTEGER") && primaryKey)
        return FieldDef{name, FieldType::AutoInc, 0};
    if (declared.contains(QLatin1String("INT")))
        return FieldDef{name, FieldType::Integer, 0};
    if (declared == QLatin1String("BOOLEAN") || declared == QLatin1String("BOOL"))
        return FieldDef{name, FieldType::Boolean, 0};
    if (declared == QLatin1String("DATE"))
        return FieldDef{name, FieldType::Date, 0};
    if (declared == QLatin1String("TIME"))
        return FieldDef{name, FieldType::Time, 0};
    if (declared == QLatin1String("TEXT") || declared == QLatin1String("CLOB") || declared.isEmpty())
        return FieldDef{name, FieldType::Memo, 0};
    return std::nullopt;
}

QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::String: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::AutoInc: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Memo: return QStringLiteral("TEXT");
    }
    return {};
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

/// "?first, ?first+1, ..." for `count` parameters.
QString parameterMarks(int first, qsizetype count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(QLatin1String(", "));
}

// Every write to a table file goes through a journal beside it and reaches the disk before it counts.
const QLatin1String kDurableWrites("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");

// Marks the primary option inside an index's CREATE statement; SQLite keeps the statement text as written.
const QLatin1String kPrimaryMark("/*primary*/");

/// Undoes the transaction open on db. After some failed writes (a full disk, an I/O error) SQLite has
/// undone it already; then nothing is left to do. Returns why it could not be undone, empty when it was.
QString rollback(SqliteDb &db)
{
    if (sqlite3_get_autocommit(db.handle()))
        return {};
    try {
        db.exec(QStringLiteral("ROLLBACK"));
    } catch (const SqliteDb::Error &e) {
        return e.message;
    }
    return {};
}

} // namespace

TableFile::TableFile(const QString &path) : m_path(path) {}

TableFile::~TableFile() = default;

void TableFile::setPath(const QString &path)
{
    m_path = path;
}

QString TableFile::tableName() const
{
    return QFileInfo(m_path).completeBaseName();
}

void TableFile::fail(const QString &what) const
{
    throw Failure(QStringLiteral("Table file \"%1\" %2").arg(QDir::toNativeSeparators(m_path), what));
}

void TableFile::requireRegularFile(const QString &whenMissing) const
{
    // A FIFO would hang the open and a directory is no table: only a regular file is opened, never through a
    // link. Nothing there and something else there are different failures and are told apart.
    if (!SafeFile::exists(m_path))
        fail(whenMissing);
    if (!SafeFile::isRegularFile(m_path))
        fail(QStringLiteral("is not a regular file; it is left as it is"));
}

void TableFile::create(const QList<FieldDef> &fields, const QList<IndexDef> &indexes)
{
    // Creating must never replace a table the user already has, nor follow a dangling link out of the folder.
    if (SafeFile::exists(m_path))
        fail(QStringLiteral("already exists; it is not replaced by an empty table"));
    QStringList columns;
    for (const FieldDef &f : fields)
        columns << quoted(f.name) + QLatin1Char(' ') + declaredType(f);
    // Made whole under a temporary name, then given its own: no journal is needed, and one flush to disk
    // serves where a journal takes four. A crash leaves no table or a whole one, never a file of that name
    // that is not a table.
    QString sql = QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN IMMEDIATE;"
                                 " CREATE TABLE %1 (%2);")
                      .arg(quoted(tableName()), columns.join(QLatin1String(", ")));
    for (const IndexDef &d : indexes) {
        QStringList keys;
        for (const QString &name : d.fieldList()) {
            // Written as the field is named, whatever the letter case the index was defined with.
            QString key = quoted(name);
            for (const FieldDef &f : fields)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                    key = quoted(f.name);
            if (d.options & IndexOption::CaseInsensitive)
                key += QLatin1String(" COLLATE NOCASE");
            if (d.options & IndexOption::Descending)
                key += QLatin1String(" DESC");
            keys << key;
        }
        sql += QStringLiteral(" CREATE INDEX %1 ON %2 %3(%4);")
                   .arg(quoted(d.name), quoted(tableName()),
                        (d.options & IndexOption::Primary) ? kPrimaryMark + QLatin1Char(' ') : QString(),
                        keys.join(QLatin1String(", ")));
    }
    sql += QLatin1String(" COMMIT;");
    try {
        SafeFile::createNew(m_path, [&sql](const QString &temporary) {
            SqliteDb(temporary, false).exec(sql);
        });
    } catch (const SqliteDb::Error &e) {
        fail(QStringLiteral("cannot be created (%1)").arg(e.message));
    } catch (const Failure &f) {
        fail(QStringLiteral("cannot be created (%1)").arg(f.text()));
    }
    m_fields = fields;
    m_autoIncColumn = -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].type == FieldType::AutoInc)
            m_autoIncColumn = i;
}

void TableFile::connect()
{
    m_inTransaction = false;
    try {
        m_db = std::make_unique<SqliteDb>(m_path, false);
    } catch (const SqliteDb::Error &e) {
        fail(QStringLiteral("cannot be opened (%1)").arg(e.message));
    }
}

void TableFile::connectForWrites()
{
    connect();
    try {
        m_db->exec(kDurableWrites);
    } catch (const SqliteDb::Error &e) {
        m_db.reset();
        fail(QStringLiteral("cannot be opened (%1)").arg(e.message));
    }
}

void TableFile::disconnect()
{
    m_db.reset();
    m_inTransaction = false;
}

namespace {

/// What a failed read says: a file that SQLite does not take for a database is no table file.
[[noreturn]] void failRead(const TableFile &file, const SqliteDb::Error &e)
{
    const int primary = e.code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        file.fail(QStringLiteral("is not a table file (%1)").arg(e.message));
    file.fail(QStringLiteral("cannot be read (%1)").arg(e.message));
}

} // namespace

TableLayout TableFile::readLayout()
{
    TableLayout layout;
    try {
        SqliteDb::Statement table(
            *m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
        table.bind(1, tableName());
        if (!table.step())
            fail(QStringLiteral("is not a table file (it holds no table \"%1\")").arg(tableName()));

        SqliteDb::Statement columns(*m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(tableName())));
        while (columns.step()) {
            const std::optional<FieldDef> f
                = fieldOfColumn(columns.text(1), columns.text(2).trimmed().toUpper(), columns.integer(5) != 0);
            if (!f)
                fail(QStringLiteral("is not a table file (column \"%1\" has the unknown type \"%2\")")
                         .arg(columns.text(1), columns.text(2)));
            if (f->type == FieldType::AutoInc)
                layout.autoIncColumn = int(layout.fields.size());
            layout.fields.append(*f);
        }
        if (layout.fields.isEmpty())
            fail(QStringLiteral("is not a table file (table \"%1\" has no columns)").arg(tableName()));

        SqliteDb::Statement indexes(
            *m_db,
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=?1 COLLATE NOCASE "
                           "AND sql IS NOT NULL ORDER BY rowid"));
        indexes.bind(1, tableName());
        while (indexes.step()) {
            IndexDef d;
            d.name = indexes.text(0);
            if (indexes.text(1).contains(kPrimaryMark))
                d.options |= IndexOption::Primary;
            SqliteDb::Statement info(*m_db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(d.name)));
            QStringList names;
            while (info.step()) {
                if (info.integer(5) == 0)
                    continue; // the rowid tail every SQLite index carries
                if (info.isNull(2))
                    continue; // an expression: not one of ours, and not a field
                names << info.text(2);
                if (info.integer(3) != 0)
                    d.options |= IndexOption::Descending;
                if (info.text(4).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                    d.options |= IndexOption::CaseInsensitive;
            }
            d.fields = names.join(QLatin1String("; "));
            if (!names.isEmpty())
                layout.indexes.append(d);
        }

        SqliteDb::Statement counters(
            *m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='sqlite_sequence'"));
        if (counters.step()) {
            SqliteDb::Statement counter(*m_db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?1"));
            counter.bind(1, tableName());
            if (counter.step())
                layout.lastAutoInc = counter.integer(0);
        }
    } catch (const SqliteDb::Error &e) {
        failRead(*this, e);
    }
    m_fields = layout.fields;
    m_autoIncColumn = layout.autoIncColumn;
    return layout;
}

void TableFile::makeWritesDurable()
{
    try {
        m_db->exec(kDurableWrites);
    } catch (const SqliteDb::Error &e) {
        failRead(*this, e);
    }
}

QString TableFile::columnList() const
{
    QStringList names;
    for (const FieldDef &f : m_fields)
        names << quoted(f.name);
    return names.join(QLatin1String(", "));
}

QList<TableRow> TableFile::readRows()
{
    QList<TableRow> rows;
    try {
        SqliteDb::Statement st(
            *m_db, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columnList(), quoted(tableName())));
        while (st.step()) {
            TableRow r;
            r.rowid = st.integer(0);
            r.values.reserve(m_fields.size());
            for (int c = 0; c < m_fields.size(); ++c)
                r.values.append(FieldValues::fromFile(m_fields[c], st.value(c + 1)));
            rows.append(std::move(r));
        }
    } catch (const SqliteDb::Error &e) {
        failRead(*this, e);
    }
    return rows;
}

namespace {

QString writeFailure(const SqliteDb::Error &e, const QString &undoFailure)
{
    QString what = QStringLiteral("cannot be written (%1)").arg(e.message);
    if (!undoFailure.isEmpty())
        what += QStringLiteral("; undoing the unfinished change failed too (%1)").arg(undoFailure);
    return what;
}

} // namespace

template<typename Work>
void TableFile::write(Work &&work)
{
    // Inside an open transaction that transaction owns the change; otherwise each change is its own.
    const bool own = !m_inTransaction;
    try {
        if (own)
            m_db->exec(QStringLiteral("BEGIN IMMEDIATE"));
        work();
        if (own)
            m_db->exec(QStringLiteral("COMMIT"));
    } catch (const SqliteDb::Error &e) {
        fail(writeFailure(e, own ? rollback(*m_db) : QString()));
    }
}

qint64 TableFile::insertRow(const QList<QVariant> &values)
{
    qint64 rowid = 0;
    write([&] {
        SqliteDb::Statement st(*m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quoted(tableName()), columnList(), parameterMarks(1, m_fields.size())));
        for (int c = 0; c < m_fields.size(); ++c)
            st.bind(c + 1, FieldValues::toFile(m_fields[c], values[c]));
        st.step();
        rowid = m_db->lastInsertRowId();
    });
    return rowid;
}

void TableFile::updateRow(qint64 rowid, const QList<QVariant> &values)
{
    write([&] {
        QStringList sets;
        for (int c = 0; c < m_fields.size(); ++c)
            sets << QStringLiteral("%1 = ?%2").arg(quoted(m_fields[c].name)).arg(c + 2);
        SqliteDb::Statement st(*m_db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?1")
                                          .arg(quoted(tableName()), sets.join(QLatin1String(", "))));
        st.bind(1, QVariant(rowid));
        for (int c = 0; c < m_fields.size(); ++c)
            st.bind(c + 2, FieldValues::toFile(m_fields[c], values[c]));
        st.step();
    });
}

void TableFile::deleteRow(qint64 rowid)
{
    write([&] {
        SqliteDb::Statement st(*m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(tableName())));
        st.bind(1, QVariant(rowid));
        st.step();
    });
}

void TableFile::writeAll(const QList<TableRow> &rows, qint64 lastAutoInc)
{
    // Never created here: a table file that has gone away meanwhile is reported, not silently remade.
    requireRegularFile(QStringLiteral("does not exist any more"));
    std::unique_ptr<SqliteDb> db;
    try {
        db = std::make_unique<SqliteDb>(m_path, false);
        db->exec(kDurableWrites + QStringLiteral(" BEGIN IMMEDIATE;"));
    } catch (const SqliteDb::Error &e) {
        fail(writeFailure(e, QString()));
    }
    try {
        db->exec(QStringLiteral("DELETE FROM %1").arg(quoted(tableName())));
        const bool explicitRowid = m_autoIncColumn < 0;
        SqliteDb::Statement ins(
            *db, QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4%5)")
                     .arg(quoted(tableName()), explicitRowid ? QStringLiteral("rowid, ") : QString(), columnList(),
                          explicitRowid ? QStringLiteral("?1, ") : QString(), parameterMarks(2, m_fields.size())));
        for (const TableRow &r : rows) {
            if (r.rowid == 0)
                continue; // a record being inserted is not stored before it is posted
            ins.reset();
            if (explicitRowid)
                ins.bind(1, QVariant(r.rowid));
            for (int c = 0; c < m_fields.size(); ++c)
                ins.bind(c + 2, FieldValues::toFile(m_fields[c], r.values[c]));
            ins.step();
        }
        if (m_autoIncColumn >= 0) {
            SqliteDb::Statement upd(*db,
                                    QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"));
            upd.bind(1, QVariant(lastAutoInc));
            upd.bind(2, tableName());
            upd.step();
            SqliteDb::Statement add(*db, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT ?2, ?1 "
                                                        "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE "
                                                        "name = ?2)"));
            add.bind(1, QVariant(lastAutoInc));
            add.bind(2, tableName());
            add.step();
        }
        db->exec(QStringLiteral("COMMIT"));
    } catch (const SqliteDb::Error &e) {
        fail(writeFailure(e, rollback(*db)));
    }
}

void TableFile::beginTransaction()
{
    try {
        m_db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const SqliteDb::Error &e) {
        fail(QStringLiteral("cannot start a transaction (%1)").arg(e.message));
    }
    m_inTransaction = true;
}

void TableFile::commitTransaction()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    try {
        m_db->exec(QStringLiteral("COMMIT"));
    } catch (const SqliteDb::Error &e) {
        fail(writeFailure(e, rollback(*m_db)));
    }
}

QString TableFile::rollbackTransaction()
{
    if (!m_inTransaction)
        return {};
    m_inTransaction = false;
    return rollback(*m_db);
}
