/*
 * Holds a table's rows in memory as Records and gives them a cursor, a Browse/Edit/Insert state
 * and a sort order, backed by the table file m_file when a file name is set. Field and index
 * definitions are staged in m_fieldDefs and m_indexDefs. createDataSet copies them into m_fields
 * and m_indexes, while open takes those from the file's layout instead, and every other method
 * works on the active copies. With WriteThrough each post or delete goes to the file at once, or
 * at commit inside a batch. With OnClose, changes stay in memory, marked by m_dirty, until
 * writeAll runs at close or in saveToFile. Structure changes are framed by aboutToReset and
 * resetDone, and row changes by the row signals, so bound views can follow.
 */
#include "store/DataSet.h"

#include "platform/Failure.h"
#include "store/FieldValues.h"
#include "store/TableFile.h"

#include <QDebug>
#include <QDir>
#include <algorithm>

DataSet::DataSet(QObject *parent) : QObject(parent) {}

// A destructor must not let an exception escape, so a failed final write at close is only logged.
DataSet::~DataSet()
{
    try {
        close();
    } catch (const std::exception &e) {
        qWarning("DataSet: closing %s failed: %s", qPrintable(m_fileName), e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------
// definitions

void DataSet::clearFieldDefs()
{
    m_fieldDefs.clear();
}

void DataSet::addFieldDef(const QString &name, FieldType type, int size)
{
    // Only string fields keep a size; every other type stores 0 whatever was passed.
    m_fieldDefs.append(FieldDef{name, type, type == FieldType::String ? size : 0});
}

QList<FieldDef> DataSet::fieldDefs() const
{
    return isActive() ? m_fields : m_fieldDefs;
}

void DataSet::clearIndexDefs()
{
    m_indexDefs.clear();
}

void DataSet::addIndexDef(const QString &name, const QString &fields, IndexOptions options)
{
    // A name that is already defined (case ignored) is replaced among the definitions only and the
    // method returns. A new name is also added to the active indexes of an open table when they do
    // not already list it.
    for (IndexDef &d : m_indexDefs) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            d = IndexDef{name, fields, options};
            return;
        }
    }
    m_indexDefs.append(IndexDef{name, fields, options});
    if (isActive()) {
        bool known = false;
        for (const IndexDef &d : std::as_const(m_indexes))
            known = known || d.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            m_indexes.append(IndexDef{name, fields, options});
    }
}

QList<IndexDef> DataSet::indexDefs() const
{
    return isActive() ? m_indexes : m_indexDefs;
}

// ---------------------------------------------------------------------------------------------------------
// file and mode

void DataSet::setFileName(const QString &path)
{
    m_fileName = path;
    m_file.setPath(path);
}

QString DataSet::fileName() const
{
    return m_fileName;
}

QString DataSet::tableName() const
{
    return m_file.tableName();
}

void DataSet::setSaveMode(SaveMode mode)
{
    m_saveMode = mode;
}

void DataSet::fail(const QString &what) const
{
    // Without a file the failure is a bare message; with one, the message goes to m_file.fail.
    if (m_fileName.isEmpty())
        throw Failure(what);
    m_file.fail(what);
}

void DataSet::createDataSet()
{
    // Recreating an open table closes it first, so a pending OnClose write happens before the rows
    // are discarded.
    if (isActive())
        close();
    if (m_fieldDefs.isEmpty())
        fail(QStringLiteral("has no fields defined"));
    // Every field an index names must be among the defined fields (case ignored) before anything
    // is reset or signalled.
    for (const IndexDef &d : std::as_const(m_indexDefs))
        for (const QString &f : d.fieldList()) {
            bool known = false;
            for (const FieldDef &def : std::as_const(m_fieldDefs))
                known = known || def.name.compare(f, Qt::CaseInsensitive) == 0;
            if (!known)
                fail(QStringLiteral("has an index \"%1\" naming the unknown field \"%2\"").arg(d.name, f));
        }
    emit aboutToReset();
    m_fields = m_fieldDefs;
    m_indexes = m_indexDefs;
    m_autoIncColumn = -1;
    // If several fields are AutoInc, the last one becomes the counter column.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].type == FieldType::AutoInc)
            m_autoIncColumn = i;
    m_rows.clear();
    m_lastAutoInc = 0;
    m_lastRowid = 0;
    m_cur = -1;
    m_eof = m_bof = true;
    m_dirty = false;
    m_modified = false;
    try {
        selectOrder(); // an unknown index name or field list is refused before any file is made
        if (!m_fileName.isEmpty()) {
            m_file.create(m_fields, m_indexes);
            // A table written through stays open for its rows; the other is opened for the write at close.
            if (m_saveMode == SaveMode::WriteThrough)
                m_file.connectForWrites();
        }
    } catch (...) {
        // On failure the structure is dropped, and resetDone still pairs the earlier aboutToReset.
        // The state is never set to Browse, so the table is left closed.
        forgetStructure();
        emit resetDone();
        throw;
    }
    setState(State::Browse);
    emit resetDone();
}

void DataSet::open()
{
    // Opening an open table does nothing; the file is not read again.
    if (isActive())
        return;
    if (m_fileName.isEmpty())
        throw Failure(QStringLiteral("The table has no file name"));
    m_file.requireRegularFile(QStringLiteral("does not exist"));
    m_file.connect();
    // Views learn of the new structure and rows only at resetDone(); until then they must not read.
    emit aboutToReset();
    try {
        // The file's layout replaces the staged fields. Required fields are checked against that
        // layout, so a file lacking one fails before any write makes it durable.
        useLayout(m_file.readLayout());
        for (const QString &name : std::as_const(m_requiredFields)) {
            if (fieldIndex(name) < 0)
                fail(QStringLiteral("lacks the field \"%1\"; it is left as it is").arg(name));
        }
        // Only now, with the file known to be a table file, may anything be written to it.
        m_file.makeWritesDurable();
        loadRows();
        selectOrder();
    } catch (...) {
        forgetStructure();
        emit resetDone();
        throw;
    }
    // Sorting runs only after selectOrder has accepted the order, outside the try, because a
    // failure no longer needs the structure undone.
    sortRows();
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_dirty = false;
    m_modified = false;
    if (m_saveMode == SaveMode::OnClose)
        m_file.disconnect(); // reopened for the write at close
    setState(State::Browse);
    emit resetDone();
    // afterScroll is emitted only when there is a current record to show.
    if (!m_rows.isEmpty())
        emit afterScroll();
}

void DataSet::useLayout(TableLayout layout)
{
    // The file's structure wins; indexes defined on the data set but missing from the file are kept too.
    for (const IndexDef &d : std::as_const(m_indexDefs)) {
        bool known = false;
        for (const IndexDef &f : std::as_const(layout.indexes))
            known = known || f.name.compare(d.name, Qt::CaseInsensitive) == 0;
        if (!known)
            layout.indexes.append(d);
    }
    m_fields = layout.fields;
    m_indexes = layout.indexes;
    m_autoIncColumn = layout.autoIncColumn;
    // The layout's last AutoInc value is a floor; loadRows raises it to the largest value actually
    // stored.
    m_lastAutoInc = layout.lastAutoInc;
}

void DataSet::loadRows()
{
    // Each record gets a fresh in-memory key from m_lastKey, which nothing here resets, so keys
    // stay unique across reloads. The rowid comes from the file.
    QList<TableRow> stored = m_file.readRows();
    m_rows.clear();
    m_rows.reserve(stored.size());
    m_lastRowid = 0;
    for (TableRow &row : stored) {
        Record r{row.rowid, ++m_lastKey, std::move(row.values)};
        m_lastRowid = std::max(m_lastRowid, r.rowid);
        // Example: if the AutoInc column holds 3, 9 and 5 and the layout said 7, m_lastAutoInc
        // ends at 9, so the next insert gets 10.
        if (m_autoIncColumn >= 0)
            m_lastAutoInc = std::max(m_lastAutoInc, r.values[m_autoIncColumn].toLongLong());
        m_rows.append(std::move(r));
    }
}

void DataSet::close()
{
    if (!isActive())
        return;
    // An unfinished edit or insert is undone, not posted, before closing.
    if (m_state == State::Edit || m_state == State::Insert)
        restoreEditQuietly();
    // writeAll runs before anything is forgotten. If it throws, close stops here and the table
    // stays active with its rows.
    if (m_saveMode == SaveMode::OnClose && m_dirty && !m_fileName.isEmpty())
        writeAll();
    if (m_batchDepth > 0) {
        // A batch left open at close is not committed behind the caller's back.
        const QString undoFailure = m_file.rollbackTransaction();
        if (!undoFailure.isEmpty())
            qWarning("DataSet: undoing the open batch of %s failed: %s", qPrintable(m_fileName),
                     qPrintable(undoFailure));
        m_batchDepth = 0;
    }
    emit aboutToReset();
    forgetStructure();
    m_cur = -1;
    m_eof = m_bof = true;
    m_dirty = false;
    setState(State::Inactive);
    emit resetDone();
}

void DataSet::forgetStructure()
{
    m_file.disconnect();
    m_rows.clear();
    m_fields.clear();
    m_indexes.clear();
    m_order = RowOrder();
    m_autoIncColumn = -1;
}

bool DataSet::isActive() const
{
    return m_state != State::Inactive;
}

void DataSet::saveToFile()
{
    requireActive();
    if (m_fileName.isEmpty())
        throw Failure(QStringLiteral("The table has no file name"));
    // A write-through table's file is already current after each change (or inside a batch, at commit).
    if (m_saveMode == SaveMode::OnClose) {
        // m_dirty is cleared only after writeAll returns, so a failed save leaves the table marked
        // as changed.
        writeAll();
        m_dirty = false;
    }
}

void DataSet::writeAll()
{
    QList<TableRow> rows;
    rows.reserve(m_rows.size());
    // Rows go to the file in their current sort order with their rowids, along with the highest
    // AutoInc value handed out.
    for (const Record &r : std::as_const(m_rows))
        rows.append(TableRow{r.rowid, r.values});
    m_file.writeAll(rows, m_lastAutoInc);
}

// ---------------------------------------------------------------------------------------------------------
// browsing order

void DataSet::setIndexName(const QString &name)
{
    setOrder(name, QString());
}

QString DataSet::indexName() const
{
    return m_indexName;
}

void DataSet::setIndexFieldNames(const QString &fields)
{
    setOrder(QString(), fields);
}

void DataSet::setOrder(const QString &indexName, const QString &fieldNames)
{
    // On a closed table the names are only stored; selectOrder checks them at create or open.
    if (isActive()) {
        // An order the table cannot give is refused and the old one stays.
        QString problem;
        const RowOrder order = RowOrder::select(m_indexes, m_fields, indexName, fieldNames, problem);
        if (!problem.isEmpty())
            fail(problem);
        m_order = order;
    }
    m_indexName = indexName;
    m_indexFieldNames = fieldNames;
    // resort keeps the cursor on the same record by following its key.
    if (isActive())
        resort(m_cur);
}

QString DataSet::indexFieldNames() const
{
    return m_indexFieldNames;
}

void DataSet::selectOrder()
{
    QString problem;
    m_order = RowOrder::select(m_indexes, m_fields, m_indexName, m_indexFieldNames, problem);
    if (!problem.isEmpty())
        fail(problem);
}

void DataSet::sortRows()
{
    // Without an order the rows go back to the order of the file (a record not yet stored first).
    if (m_order.isFileOrder())
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const Record &a, const Record &b) {
            return a.rowid < b.rowid;
        });
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [this](const Record &a, const Record &b) {
            return m_order.lessThan(a.values, b.values);
        });
}

void DataSet::resort(int keepRow)
{
    // Key 0 means there is no current record to follow; the cursor then keeps its index.
    const quint64 key = (keepRow >= 0 && keepRow < m_rows.size()) ? m_rows[keepRow].key : 0;
    emit aboutToReset();
    sortRows();
    if (key)
        m_cur = rowOfKey(key);
    emit resetDone();
}

int DataSet::sortedPosition(int row) const
{
    // Where the record of `row` belongs among the others: after every record that does not sort after it.
    const Record &rec = m_rows[row];
    // The binary search runs over the rows with `row` itself left out, so search index mid maps to
    // m_rows[mid] before row and to m_rows[mid + 1] from it on.
    const int others = int(m_rows.size()) - 1;
    int lo = 0, hi = others;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const Record &o = m_rows[mid < row ? mid : mid + 1];
        // Example: m_rows holds 3, 2, 4 and row 0 (value 3) was just posted. Comparing with 4 sets
        // hi to 1, then comparing with 2 sets lo to 1, so the record belongs at 1, giving 2, 3, 4.
        if (m_order.lessThan(rec.values, o.values))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void DataSet::placeAfterPost(int row)
{
    if (m_order.isFileOrder())
        return; // without an order a record stays where it was inserted
    const int target = sortedPosition(row);
    if (target == row)
        return;
    // The announced destination counts positions in the list that still holds the row, so a move
    // down reports target + 1. For example, moving row 0 to 1 reports 2.
    emit rowAboutToBeMoved(row, target > row ? target + 1 : target);
    m_rows.move(row, target);
    m_cur = target;
    emit rowMoved(row, target);
}

// ---------------------------------------------------------------------------------------------------------
// cursor

DataSet::Record DataSet::newRecord()
{
    Record r;
    // Each new record gets a key never used before, which rowOfKey and resort use to find it again
    // after the rows move.
    r.key = ++m_lastKey;
    r.values.resize(m_fields.size());
    return r;
}

int DataSet::rowOfKey(quint64 key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return i;
    return -1;
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw Failure(QStringLiteral("Cannot perform this operation on a closed table \"%1\"").arg(tableName()));
}

void DataSet::requireCursorRecord(const char *what) const
{
    requireActive();
    if (m_cur < 0 || m_cur >= m_rows.size())
        throw Failure(QStringLiteral("Cannot %1 on an empty table \"%2\"").arg(QLatin1String(what), tableName()));
}

// Leaving a row posts it if a field was set and otherwise cancels it, so an untouched inserted
// record disappears. setValue marks the record modified even when the value it sets is unchanged.
void DataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::scrolled()
{
    emit afterScroll();
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    scrolled();
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    m_cur = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    scrolled();
}

void DataSet::next()
{
    requireActive();
    checkBrowseMode();
    // At the last record, next only sets eof and does not move the cursor or emit afterScroll.
    // This is what ends a loop of the form while (!eof()) { ...; next(); }.
    if (m_cur < 0 || m_cur + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    ++m_cur;
    m_eof = m_bof = false;
    scrolled();
}

void DataSet::prior()
{
    requireActive();
    checkBrowseMode();
    // At the first record, prior only sets bof and does not move the cursor.
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    --m_cur;
    m_eof = m_bof = false;
    scrolled();
}

bool DataSet::eof() const
{
    return m_eof;
}

bool DataSet::bof() const
{
    return m_bof;
}

bool DataSet::isEmpty() const
{
    return m_rows.isEmpty();
}

int DataSet::recordCount() const
{
    // The record being inserted sits in m_rows but is not yet stored, so recordCount leaves it out
    // while rowCount includes it.
    return int(m_rows.size()) - (m_state == State::Insert ? 1 : 0);
}

int DataSet::rowCount() const
{
    return int(m_rows.size());
}

int DataSet::currentRow() const
{
    return m_cur;
}

void DataSet::moveTo(int row)
{
    requireActive();
    if (row < 0 || row >= m_rows.size())
        return;
    if (row == m_cur && m_state == State::Browse)
        return;
    // The key is taken before checkBrowseMode, because posting may move the rows and cancelling an
    // insert may remove one. The target is then found again by key.
    const quint64 key = m_rows[row].key;
    checkBrowseMode();
    const int target = rowOfKey(key);
    if (target < 0)
        return; // the row was the record being inserted, and it was cancelled
    m_cur = target;
    m_eof = m_bof = false;
    scrolled();
}

bool DataSet::locate(qint64 id)
{
    return locate(QStringLiteral("id"), QVariant(id));
}

bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    requireActive();
    const int c = fieldIndex(fieldName);
    if (c < 0)
        fail(QStringLiteral("has no field \"%1\"").arg(fieldName));
    checkBrowseMode();
    QVariant wanted;
    try {
        // The wanted value is converted to the field's type first, so each comparison is made
        // between values of the same type.
        wanted = FieldValues::toField(m_fields[c], value);
    } catch (const Failure &) {
        return false; // a value the field cannot hold is held by no record
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (FieldValues::compare(m_fields[c], m_rows[i].values[c], wanted, false) == 0) {
            m_cur = i;
            m_eof = m_bof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// fields

int DataSet::fieldCount() const
{
    return int(m_fields.size());
}

int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

FieldDef DataSet::fieldDef(int index) const
{
    // An index out of range gives an empty FieldDef rather than failing.
    return (index >= 0 && index < m_fields.size()) ? m_fields[index] : FieldDef{};
}

Field DataSet::fieldByName(const QString &name)
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw Failure(m_fileName.isEmpty()
                          ? QStringLiteral("Field \"%1\" not found in table \"%2\"").arg(name, tableName())
                          : QStringLiteral("Field \"%1\" not found in table file \"%2\"")
                                .arg(name, QDir::toNativeSeparators(m_fileName)));
    return Field(this, c);
}

Field DataSet::field(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw Failure(QStringLiteral("Field %1 not found in table \"%2\"").arg(index).arg(tableName()));
    return Field(this, index);
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row].values[column];
}

QVariant DataSet::value(int column) const
{
    return valueAt(m_cur, column);
}

void DataSet::setValue(int column, const QVariant &value)
{
    requireActive();
    if (column < 0 || column >= m_fields.size())
        throw Failure(QStringLiteral("Field %1 not found in table \"%2\"").arg(column).arg(tableName()));
    if (m_state != State::Edit && m_state != State::Insert)
        throw Failure(QStringLiteral("Table \"%1\" is not in edit or insert mode").arg(tableName()));
    if (m_fields[column].type == FieldType::AutoInc)
        throw Failure(QStringLiteral("Field \"%1\" cannot be modified").arg(m_fields[column].name));
    // The conversion may throw, and it does so before anything has changed.
    const QVariant v = FieldValues::toField(m_fields[column], value);
    // m_modified is set even when the value turns out equal, so checkBrowseMode will post rather
    // than cancel.
    m_modified = true;
    QVariant &slot = m_rows[m_cur].values[column];
    // The values count as equal when both are null, or when both are non-null and compare equal;
    // then no signal is sent.
    if (slot.isNull() == v.isNull() && (v.isNull() || slot == v))
        return;
    slot = v;
    emit fieldChanged(m_cur, column);
    emit rowChanged(m_cur);
}

// ---------------------------------------------------------------------------------------------------------
// changes

DataSet::State DataSet::state() const
{
    return m_state;
}

bool DataSet::isModified() const
{
    return m_modified;
}

void DataSet::insert()
{
    requireActive();
    checkBrowseMode();
    // The new record goes in at the current position, pushing the current record down, or at 0 on
    // an empty table.
    insertNewRecordAt(m_cur < 0 ? 0 : m_cur);
}

void DataSet::append()
{
    requireActive();
    checkBrowseMode();
    insertNewRecordAt(int(m_rows.size()));
}

void DataSet::insertNewRecordAt(int pos)
{
    emit rowAboutToBeInserted(pos);
    m_rows.insert(pos, newRecord());
    m_cur = pos;
    emit rowInserted(pos);
    m_eof = m_bof = false;
    m_modified = false;
    setState(State::Insert);
    emit afterInsert();
    emit afterScroll();
}

void DataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // Editing an empty table starts an insert instead.
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    // A full copy of the record is kept, so cancel, close or a rollback can put it back, and
    // deleteRecord can name its rowid.
    m_editBackup = m_rows[m_cur];
    m_modified = false;
    setState(State::Edit);
    emit afterEdit();
}

void DataSet::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Handlers of these signals may write field values or end the edit themselves, hence the state
    // check after them.
    emit updateRecord();
    emit beforePost();
    if (m_state != State::Edit && m_state != State::Insert)
        return; // a handler ended the edit itself
    const bool isNew = m_state == State::Insert;
    // All work is done on a copy, and m_rows changes only after the file write succeeds, so a
    // throw leaves the edited row and the counters as they were.
    Record candidate = m_rows[m_cur];
    qint64 newId = m_lastAutoInc;
    if (isNew && m_autoIncColumn >= 0) {
        // Example: with m_lastAutoInc at 41 the new record gets 42, and the counter becomes 42
        // only once the record is stored.
        newId = m_lastAutoInc + 1;
        candidate.values[m_autoIncColumn] = QVariant(newId);
    }
    if (writesThrough()) {
        // Throws; the data set stays in its edit state.
        if (isNew)
            candidate.rowid = m_file.insertRow(candidate.values);
        else
            m_file.updateRow(candidate.rowid, candidate.values);
    } else {
        if (isNew)
            candidate.rowid = m_autoIncColumn >= 0 ? newId : m_lastRowid + 1;
        m_dirty = true;
    }
    // newId still equals m_lastAutoInc unless a new record has just taken an AutoInc value.
    m_lastAutoInc = newId;
    m_lastRowid = std::max(m_lastRowid, candidate.rowid);
    m_rows[m_cur] = candidate;
    m_modified = false;
    setState(State::Browse);
    emit rowChanged(m_cur);
    // placeAfterPost may move the row, and the cursor with it, to keep the sort order.
    placeAfterPost(m_cur);
    m_eof = m_bof = false;
    emit afterPost();
}

void DataSet::restoreEditQuietly()
{
    if (m_state == State::Edit) {
        m_rows[m_cur] = m_editBackup;
        emit rowChanged(m_cur);
    } else if (m_state == State::Insert) {
        emit rowAboutToBeRemoved(m_cur);
        m_rows.removeAt(m_cur);
        const int removed = m_cur;
        // Removing the last row moves the cursor to the new last row, or to -1 when none remain.
        if (m_cur >= m_rows.size())
            m_cur = int(m_rows.size()) - 1;
        emit rowRemoved(removed);
        m_eof = m_bof = m_rows.isEmpty();
    }
    m_modified = false;
    setState(State::Browse);
}

void DataSet::cancel()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    const bool wasInsert = m_state == State::Insert;
    restoreEditQuietly();
    emit afterCancel();
    if (wasInsert)
        emit afterScroll();
}

void DataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    requireCursorRecord("delete");
    // In Edit state the row in memory may hold values that were never posted, so the backup is
    // what the file holds for this row.
    const Record doomed = m_state == State::Edit ? m_editBackup : m_rows[m_cur];
    if (writesThrough())
        m_file.deleteRow(doomed.rowid); // throws; nothing has changed then
    else
        m_dirty = true;
    const int row = m_cur;
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    // Example: deleting row 4 of 5 leaves 4 rows, so wasLast is true and the cursor goes to row 3.
    // Deleting row 2 keeps the cursor at 2, on the record that followed.
    const bool wasLast = row >= m_rows.size();
    m_cur = wasLast ? int(m_rows.size()) - 1 : row;
    emit rowRemoved(row);
    // Deleting the last record leaves nothing after it: a scan that deletes as it goes ends there.
    m_eof = wasLast;
    m_bof = m_rows.isEmpty();
    m_modified = false;
    setState(State::Browse);
    emit afterDelete();
    emit afterScroll();
}

// ---------------------------------------------------------------------------------------------------------
// batches

bool DataSet::writesThrough() const
{
    // Writing through also needs the file connected; otherwise changes stay in memory and are only
    // marked dirty.
    return m_saveMode == SaveMode::WriteThrough && m_file.isConnected();
}

void DataSet::beginBatch()
{
    requireActive();
    // Nested batches share one transaction: it is begun at depth 0 and committed when the depth
    // returns to 0.
    if (m_batchDepth == 0 && writesThrough())
        m_file.beginTransaction();
    ++m_batchDepth;
}

void DataSet::commitBatch()
{
    if (m_batchDepth <= 0)
        return;
    // An inner commit only lowers the depth; nothing reaches the file until the outermost one.
    if (--m_batchDepth > 0)
        return;
    if (!writesThrough())
        return;
    try {
        m_file.commitTransaction();
    } catch (const Failure &) {
        // The changes did not reach the file: show the table as the file holds it.
        reloadAfterRollback();
        throw;
    }
}

void DataSet::rollbackBatch()
{
    if (m_batchDepth <= 0)
        return;
    // A rollback ends every nesting level at once.
    m_batchDepth = 0;
    if (!writesThrough())
        return; // changes of a table written at close live in memory until then
    const QString undoFailure = m_file.rollbackTransaction();
    reloadAfterRollback();
    if (!undoFailure.isEmpty())
        fail(QStringLiteral("cannot undo the unfinished changes (%1)").arg(undoFailure));
}

void DataSet::reloadAfterRollback()
{
    if (m_state == State::Edit || m_state == State::Insert)
        restoreEditQuietly();
    // The cursor is followed by rowid, because loadRows hands out new in-memory keys.
    const qint64 currentRowid = (m_cur >= 0 && m_cur < m_rows.size()) ? m_rows[m_cur].rowid : 0;
    emit aboutToReset();
    const qint64 lastAutoInc = m_lastAutoInc;
    try {
        // If the file cannot be read, loadRows throws before it clears m_rows, so the rows in
        // memory stay and only a warning is logged.
        loadRows();
    } catch (const Failure &f) {
        qWarning("DataSet: reloading %s failed: %s", qPrintable(m_fileName), qPrintable(f.text()));
    }
    // Ids handed out inside the undone batch are still not given again.
    m_lastAutoInc = std::max(m_lastAutoInc, lastAutoInc);
    sortRows();
    m_cur = m_rows.isEmpty() ? -1 : 0;
    // Without a matching rowid the cursor goes to the first row, or to -1 when the table is empty.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowid == currentRowid)
            m_cur = i;
    m_eof = m_bof = m_rows.isEmpty();
    emit resetDone();
    emit afterScroll();
}

// ---------------------------------------------------------------------------------------------------------
// bound controls

void DataSet::disableControls()
{
    // The disables are counted, so nested disable/enable pairs signal only at the outermost
    // transitions.
    if (++m_disableCount == 1)
        emit controlsEnabledChanged(false);
}

void DataSet::enableControls()
{
    // Extra enables are ignored, so the count never goes below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        emit controlsEnabledChanged(true);
}

bool DataSet::controlsDisabled() const
{
    return m_disableCount > 0;
}
