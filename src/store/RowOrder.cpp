/*
 * Builds an order from an index definition or from a list of field names, resolving each name to
 * its column and field definition. It then compares rows key by key through FieldValues::compare.
 */
#include "store/RowOrder.h"

#include "store/FieldValues.h"

RowOrder RowOrder::select(const QList<IndexDef> &indexes, const QList<FieldDef> &fields, const QString &indexName,
                          const QString &fieldNames, QString &problem)
{
    RowOrder order;
    QStringList names;
    if (!indexName.isEmpty()) {
        const IndexDef *found = nullptr;
        // Names match regardless of letter case, and the loop does not stop early, so if two
        // indexes match, the last one is used.
        for (const IndexDef &d : indexes)
            if (d.name.compare(indexName, Qt::CaseInsensitive) == 0)
                found = &d;
        if (!found) {
            problem = QStringLiteral("has no index \"%1\"").arg(indexName);
            return {};
        }
        names = found->fieldList();
        order.m_descending = found->options.testFlag(IndexOption::Descending);
        order.m_caseInsensitive = found->options.testFlag(IndexOption::CaseInsensitive);
    } else if (!fieldNames.isEmpty()) {
        names = IndexDef{QString(), fieldNames, {}}.fieldList();
        // Names in a list of people read best without regard to letter case.
        order.m_caseInsensitive = true;
    }
    // When neither name is given, names stays empty, so the order has no keys and keeps file
    // order.
    for (const QString &name : std::as_const(names)) {
        int column = -1;
        // If two fields match, the first one wins.
        for (int i = 0; i < fields.size() && column < 0; ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0) {
            problem = QStringLiteral("has no field \"%1\" to order by").arg(name);
            return {};
        }
        order.m_keys.append(Key{column, fields[column]});
    }
    return order;
}

bool RowOrder::lessThan(const QList<QVariant> &a, const QList<QVariant> &b) const
{
    for (const Key &key : m_keys) {
        int r = FieldValues::compare(key.field, a[key.column], b[key.column], m_caseInsensitive);
        // Negating also moves nulls, which compare first, to the end in a descending order.
        if (m_descending)
            r = -r;
        if (r != 0)
            return r < 0;
    }
    // When every key is equal the result is false, so equal rows never sort before each other.
    return false;
}
