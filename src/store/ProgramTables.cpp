/*
 * Opens the three tables from one folder and stores that folder. Around a restore, it closes each
 * open table and later reopens only those, each through its own TableSchemas opener. openAll must
 * run first.
 */
#include "store/ProgramTables.h"

#include "store/TableSchemas.h"

#include <utility>

void ProgramTables::openAll(const QString &appDir)
{
    m_appDir = appDir;
    TableSchemas::openAll(phone, alarm, econom, appDir);
}

void ProgramTables::closeForRestore()
{
    m_closedForRestore.clear();
    for (DataSet *table : {&phone, &alarm, &econom}) {
        if (!table->isActive())
            continue;
        if (table->state() != DataSet::State::Browse && table->isModified())
            table->post();
        table->close();
        m_closedForRestore << table;
    }
}

void ProgramTables::reopenAfterRestore()
{
    // The list is emptied as it is taken, so a second call reopens nothing.
    const QList<DataSet *> closed = std::exchange(m_closedForRestore, {});
    if (closed.contains(&phone))
        TableSchemas::openPhone(phone, m_appDir);
    if (closed.contains(&alarm))
        TableSchemas::openAlarm(alarm, m_appDir);
    if (closed.contains(&econom))
        TableSchemas::openEconom(econom, m_appDir);
}
