/*
 * Converts values between the form a caller writes into a field, the form a table file column
 * stores and the form the field holds, and orders two held values. Each field type maps through
 * rulesFor to one ValueRules table of four function pointers. String and Memo share the text
 * rules; Integer and AutoInc share the integer rules. The public FieldValues functions deal with
 * null first and only then dispatch, so no rule function ever sees a null.
 */
#include "store/FieldValues.h"

#include "platform/Failure.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Times are held to the second, and this one pattern turns a time into text both for text fields
// and for the stored form.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

template<typename T>
int threeWay(const T &x, const T &y)
{
    // Needs only operator<, so it serves any type with that operator; threeWay(3, 7) gives -1 and
    // threeWay(7, 7) gives 0.
    return x < y ? -1 : (x > y ? 1 : 0);
}

Failure notAValue(const FieldDef &field, const QVariant &value)
{
    return Failure(QStringLiteral("\"%1\" is not a valid value for field \"%2\"").arg(value.toString(), field.name));
}

/// The rules of one kind of field. Nulls never reach them: an empty field is handled once, for every kind.
struct ValueRules
{
    // toField may return an invalid QVariant, which empties the field, or it may throw Failure;
    // compare returns -1, 0 or 1.
    QVariant (*toField)(const FieldDef &field, const QVariant &value);
    QVariant (*fromFile)(const QVariant &stored);
    QVariant (*toFile)(const QVariant &value);
    int (*compare)(const QVariant &a, const QVariant &b, bool caseInsensitive);
};

const ValueRules kTextRules{
    [](const FieldDef &field, const QVariant &v) -> QVariant {
        QString s = v.typeId() == QMetaType::Bool    ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                    : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                    : v.typeId() == QMetaType::QTime ? v.toTime().toString(kTimeFormat)
                                                     : v.toString();
        // Only String fields are cut, and only when their size is positive; Memo fields and size 0
        // keep any length. With size 5, "Hello world" becomes "Hello".
        if (field.type == FieldType::String && field.size > 0 && s.size() > field.size)
            s.truncate(field.size);
        // The empty check comes after cutting, so writing an empty string leaves the field empty
        // rather than holding "".
        return s.isEmpty() ? QVariant() : QVariant(s);
    },
    [](const QVariant &stored) {
        return QVariant(stored.toString());
    },
    [](const QVariant &v) {
        return QVariant(v.toString());
    },
    [](const QVariant &a, const QVariant &b, bool caseInsensitive) {
        return threeWay(a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive),
                        0);
    },
};

const ValueRules kIntegerRules{
    [](const FieldDef &field, const QVariant &v) -> QVariant {
        bool ok = false;
        qint64 n = 0;
        // Text is trimmed first, so " 42 " reads as 42, and all-blank text empties the field
        // instead of failing.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            n = s.toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            // Floating values are rounded rather than rejected: 2.4 becomes 2 and 2.6 becomes 3.
            n = qRound64(v.toDouble());
            ok = true;
        } else {
            n = v.toLongLong(&ok);
        }
        // Text that is not a whole number, such as "12a", fails here with a Failure naming the
        // value and the field.
        if (!ok)
            throw notAValue(field, v);
        return QVariant(n);
    },
    [](const QVariant &stored) {
        bool ok = false;
        const qint64 v = stored.toLongLong(&ok);
        // A stored value that does not convert reads as an empty field rather than failing the
        // whole read.
        return ok ? QVariant(v) : QVariant();
    },
    [](const QVariant &v) {
        return QVariant(v.toLongLong());
    },
    [](const QVariant &a, const QVariant &b, bool) {
        return threeWay(a.toLongLong(), b.toLongLong());
    },
};

const ValueRules kBooleanRules{
    [](const FieldDef &field, const QVariant &v) -> QVariant {
        // Non-text values go by QVariant's own truth test; only text is parsed strictly.
        if (v.typeId() != QMetaType::QString)
            return QVariant(v.toBool());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            return QVariant(true);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return QVariant(false);
        // Any other text, such as "yes", is rejected rather than read as false.
        throw notAValue(field, v);
    },
    [](const QVariant &stored) {
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().trimmed();
            // Reading is looser than writing: text other than true (in any case) or 1 reads as
            // false, not as empty.
            return QVariant(s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"));
        }
        return QVariant(stored.toLongLong() != 0);
    },
    [](const QVariant &v) {
        // Stored as the integer 0 or 1, which the non-text branch of fromFile reads back through
        // toLongLong.
        return QVariant(qint64(v.toBool() ? 1 : 0));
    },
    [](const QVariant &a, const QVariant &b, bool) {
        // false orders before true: false minus true gives -1.
        return int(a.toBool()) - int(b.toBool());
    },
};

const ValueRules kDateRules{
    [](const FieldDef &field, const QVariant &v) -> QVariant {
        QDate d;
        // A date-time keeps only its date; any type other than these three throws.
        if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString(), Qt::ISODate);
        else if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else
            throw notAValue(field, v);
        // An unparseable date string empties the field rather than failing, unlike an unsupported
        // type, which throws.
        return d.isValid() ? QVariant(d) : QVariant();
    },
    [](const QVariant &stored) {
        const QDate d = QDate::fromString(stored.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    },
    [](const QVariant &v) {
        // This is the ISO form that fromFile parses back.
        return QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    },
    [](const QVariant &a, const QVariant &b, bool) {
        return threeWay(a.toDate(), b.toDate());
    },
};

const ValueRules kTimeRules{
    [](const FieldDef &field, const QVariant &v) -> QVariant {
        QTime t;
        if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else if (v.typeId() == QMetaType::QString)
            t = QTime::fromString(v.toString(), QStringLiteral("H:mm:ss"));
        else if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        else
            throw notAValue(field, v);
        // Milliseconds are dropped, matching the to-the-second form that toFile stores.
        return t.isValid() ? QVariant(QTime(t.hour(), t.minute(), t.second())) : QVariant();
    },
    [](const QVariant &stored) {
        QTime t = QTime::fromString(stored.toString(), kTimeFormat);
        // Stored times without seconds, such as "14:30", are still accepted and read as 14:30:00.
        if (!t.isValid())
            t = QTime::fromString(stored.toString(), QStringLiteral("HH:mm"));
        return t.isValid() ? QVariant(t) : QVariant();
    },
    [](const QVariant &v) {
        return QVariant(v.toTime().toString(kTimeFormat));
    },
    [](const QVariant &a, const QVariant &b, bool) {
        return threeWay(a.toTime(), b.toTime());
    },
};

const ValueRules &rulesFor(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return kTextRules;
    case FieldType::Integer:
    case FieldType::AutoInc: return kIntegerRules;
    case FieldType::Boolean: return kBooleanRules;
    case FieldType::Date: return kDateRules;
    case FieldType::Time: return kTimeRules;
    }
    // Reached only for a value outside the listed enumerators, which then falls back to the text
    // rules.
    return kTextRules;
}

} // namespace

namespace FieldValues {

QVariant toField(const FieldDef &field, const QVariant &value)
{
    // An invalid QVariant and a null one both empty the field before any type rule runs, so no
    // rule can throw for them.
    if (!value.isValid() || value.isNull())
        return {};
    return rulesFor(field.type).toField(field, value);
}

QVariant fromFile(const FieldDef &field, const QVariant &stored)
{
    return stored.isNull() ? QVariant() : rulesFor(field.type).fromFile(stored);
}

QVariant toFile(const FieldDef &field, const QVariant &value)
{
    return value.isNull() ? QVariant() : rulesFor(field.type).toFile(value);
}

int compare(const FieldDef &field, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return rulesFor(field.type).compare(a, b, caseInsensitive);
}

} // namespace FieldValues
