/*
 * Defines the fields, indexes and save mode of the alarm, phone and econom tables on a DataSet,
 * and opens their .cds files at start-up. Each define function clears the data set's fields and
 * indexes, adds them again, sets the save mode, and only then marks every defined field as
 * required. Each open function defines first, creates the file only where nothing at all exists,
 * then sets the file name and the browsing order before open(). openAll runs all three creations
 * before any open, then tries every open and gathers the failures into one.
 */
#include "store/TableSchemas.h"

#include "files/SafeFile.h"
#include "platform/Failure.h"
#include "store/DataSet.h"

#include <utility>

namespace TableSchemas {

namespace {

/// Every field defined is one the program reads, so a file must hold each of them to be opened.
void requireDefinedFields(DataSet &ds)
{
    // Names are taken in definition order from the fields already added; a field added after this
    // call would not be required.
    QStringList names;
    for (const FieldDef &f : ds.fieldDefs())
        names << f.name;
    ds.setRequiredFields(names);
}

} // namespace

void defineAlarm(DataSet &ds)
{
    ds.clearFieldDefs();
    // The only auto-numbered field among the three tables.
    ds.addFieldDef(QStringLiteral("id"), FieldType::AutoInc);
    ds.addFieldDef(QStringLiteral("Tip"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("Data"), FieldType::Date);
    ds.addFieldDef(QStringLiteral("Time"), FieldType::Time);
    ds.addFieldDef(QStringLiteral("Execute"), FieldType::String, 254);
    ds.addFieldDef(QStringLiteral("RepeatHour"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("RepeatHourStart"), FieldType::Time);
    ds.addFieldDef(QStringLiteral("RepeatHourEnd"), FieldType::Time);
    ds.addFieldDef(QStringLiteral("Repeat"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("RepeatValue"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("RepeatValueName"), FieldType::Integer);
    // Adds Day1 to Day7 as seven booleans, giving the alarm table 18 fields in all.
    for (int d = 1; d <= 7; ++d)
        ds.addFieldDef(QStringLiteral("Day%1").arg(d), FieldType::Boolean);
    ds.clearIndexDefs();
    // Index fields are one string separated by "; ", in key order: Data first, then Time.
    ds.addIndexDef(QStringLiteral("datatime"), QStringLiteral("Data; Time"));
    // Alarm and phone are written through on each change; econom, below, is saved when the data
    // set is closed.
    ds.setSaveMode(SaveMode::WriteThrough);
    requireDefinedFields(ds);
}

void definePhone(DataSet &ds)
{
    ds.clearFieldDefs();
    ds.addFieldDef(QStringLiteral("Fio"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("Work"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("PhoneWork"), FieldType::String, 30);
    ds.addFieldDef(QStringLiteral("Phone"), FieldType::String, 30);
    ds.addFieldDef(QStringLiteral("Mobile"), FieldType::String, 30);
    ds.addFieldDef(QStringLiteral("Email"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("Info"), FieldType::Memo);
    ds.clearIndexDefs();
    // Options combine as flags: this index is both primary and case-insensitive on Fio.
    ds.addIndexDef(QStringLiteral("Fio"), QStringLiteral("Fio"), IndexOption::Primary | IndexOption::CaseInsensitive);
    ds.setSaveMode(SaveMode::WriteThrough);
    requireDefinedFields(ds);
}

void defineEconom(DataSet &ds)
{
    ds.clearFieldDefs();
    ds.addFieldDef(QStringLiteral("title"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("country"), FieldType::String, 3);
    ds.addFieldDef(QStringLiteral("date"), FieldType::Date);
    ds.addFieldDef(QStringLiteral("time"), FieldType::Time);
    ds.addFieldDef(QStringLiteral("forecast"), FieldType::String, 10);
    ds.addFieldDef(QStringLiteral("previous"), FieldType::String, 10);
    ds.addFieldDef(QStringLiteral("impact"), FieldType::String, 12);
    ds.clearIndexDefs();
    ds.addIndexDef(QStringLiteral("DataTime"), QStringLiteral("date; time"),
                   IndexOption::Primary | IndexOption::Descending | IndexOption::CaseInsensitive);
    // Only econom is saved on close rather than on each change.
    ds.setSaveMode(SaveMode::OnClose);
    requireDefinedFields(ds);
}

QStringList fieldNames(const QString &table)
{
    // A throw-away DataSet is defined and its field names are read back, so the list follows the
    // definitions above; for any other table name no define function runs.
    DataSet ds;
    if (table == QLatin1String("alarm"))
        defineAlarm(ds);
    else if (table == QLatin1String("phone"))
        definePhone(ds);
    else if (table == QLatin1String("econom"))
        defineEconom(ds);
    QStringList names;
    for (const FieldDef &f : ds.fieldDefs())
        names << f.name;
    return names;
}

namespace {

void createWhenMissing(DataSet &ds, const QString &path)
{
    // Anything at all there (a dangling link too) is opened and judged, never replaced or followed.
    if (SafeFile::exists(path))
        return;
    // createDataSet writes the empty file from the definitions already on ds; close() then
    // releases it, so the later open() starts from that file.
    ds.setFileName(path);
    ds.createDataSet();
    ds.close();
}

} // namespace

void openAlarm(DataSet &ds, const QString &appDir)
{
    // appDir is joined directly to the name, so it must end with a separator, as the tests'
    // appDir() does with its trailing '/'.
    const QString path = appDir + QStringLiteral("alarm.cds");
    defineAlarm(ds);
    createWhenMissing(ds, path);
    // Set again because createWhenMissing sets the file name only when it creates the file.
    ds.setFileName(path);
    // Alarm is browsed by a named index; phone below is browsed by a field name instead.
    ds.setIndexName(QStringLiteral("datatime"));
    ds.open();
}

void openPhone(DataSet &ds, const QString &appDir)
{
    const QString path = appDir + QStringLiteral("phone.cds");
    definePhone(ds);
    createWhenMissing(ds, path);
    ds.setFileName(path);
    ds.setIndexFieldNames(QStringLiteral("Fio"));
    ds.open();
}

void openEconom(DataSet &ds, const QString &appDir)
{
    const QString path = appDir + QStringLiteral("econom.cds");
    defineEconom(ds);
    createWhenMissing(ds, path);
    ds.setFileName(path);
    // The calendar is always browsed newest first, whatever index an older file carries.
    ds.addIndexDef(QStringLiteral("DataTime"), QStringLiteral("date; time"),
                   IndexOption::Primary | IndexOption::Descending | IndexOption::CaseInsensitive);
    // Selects the index just defined, so the descending order applies to this open.
    ds.setIndexName(QStringLiteral("DataTime"));
    ds.open();
}

void openAll(DataSet &phone, DataSet &alarm, DataSet &econom, const QString &appDir)
{
    // Every missing file is created before any is opened, so a bad file of one table does not keep the
    // others from existing at the next start.
    definePhone(phone);
    createWhenMissing(phone, appDir + QStringLiteral("phone.cds"));
    defineAlarm(alarm);
    createWhenMissing(alarm, appDir + QStringLiteral("alarm.cds"));
    defineEconom(econom);
    createWhenMissing(econom, appDir + QStringLiteral("econom.cds"));
    // Each is opened even when one before it cannot be: a bad phone book must not silence the planner.
    QStringList failures;
    // Pairs each open function with its data set, walked in the order phone, alarm, econom.
    const std::pair<void (*)(DataSet &, const QString &), DataSet *> opens[]
        = {{&openPhone, &phone}, {&openAlarm, &alarm}, {&openEconom, &econom}};
    for (const auto &[open, table] : opens) {
        try {
            // Each open function repeats the define and the missing-file check before it opens.
            open(*table, appDir);
        } catch (const Failure &f) {
            // Each failure's text already names its file; all are joined with newlines into one
            // Failure once the three tries are done.
            failures << f.text();
        }
    }
    if (!failures.isEmpty())
        throw Failure(failures.join(QLatin1Char('\n')));
}

} // namespace TableSchemas
