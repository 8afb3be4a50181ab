// What a field of each type holds: conversion of written values, of the table file's form, and ordering.
#pragma once

#include "store/TableDefs.h"

#include <QVariant>

/*
 * A field holds a null QVariant when it is empty, otherwise one value of its type's own kind: QString for
 * strings and memos, qint64 for integers, bool, QDate, QTime (to the second). Every function here takes the
 * field's definition and works for each type the same way: one table of rules per type, chosen in one place.
 */
namespace FieldValues {

/// The value a field holds after `value` is written into it: converted to the field's kind, strings cut to
/// the field's size, a date-time cut to its date or its time of day, times to the second; an empty string,
/// an invalid date or time, or null empties the field. Throws Failure for a value the field cannot hold.
QVariant toField(const FieldDef &field, const QVariant &value);

/// The value a field holds for what the table file has in its column; what the field cannot hold reads
/// as empty.
QVariant fromFile(const FieldDef &field, const QVariant &stored);

/// What the table file keeps for a field's value: text, integers, 0/1 for booleans, dates as "YYYY-MM-DD",
/// times as "HH:MM:SS", null for an empty field.
QVariant toFile(const FieldDef &field, const QVariant &value);

/// Orders two values of the field: -1, 0 or 1; an empty field comes before every value.
int compare(const FieldDef &field, const QVariant &a, const QVariant &b, bool caseInsensitive);

} // namespace FieldValues
