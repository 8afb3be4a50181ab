// The browsing order of a table: the fields its rows are sorted by, their direction and letter case.
#pragma once

#include "store/TableDefs.h"

#include <QList>
#include <QString>
#include <QVariant>

class RowOrder
{
public:
    /// No order: rows keep the order of the file.
    RowOrder() = default;

    /// The order of the index named indexName, or else of the fields in fieldNames ("Fio; Work") ascending
    /// without regard to letter case, or else no order. When the table lacks the index or a field, sets
    /// `problem` to what it lacks ("has no index \"x\"") and gives no order.
    static RowOrder select(const QList<IndexDef> &indexes, const QList<FieldDef> &fields, const QString &indexName,
                           const QString &fieldNames, QString &problem);

    bool isFileOrder() const { return m_keys.isEmpty(); }
    /// Whether a row with values a sorts before one with values b (equal rows do not).
    bool lessThan(const QList<QVariant> &a, const QList<QVariant> &b) const;

private:
    struct Key
    {
        int column;
        FieldDef field;
    };
    QList<Key> m_keys;
    bool m_descending = false;
    bool m_caseInsensitive = false;
};
