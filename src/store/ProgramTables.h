// The program's three tables together: opened at start, closed while a restore replaces their files, opened
// again after it.
#pragma once

#include "store/DataSet.h"

#include <QList>
#include <QString>

class ProgramTables
{
public:
    DataSet phone;
    DataSet alarm;
    DataSet econom;

    /// Opens the three tables of `appDir` (each even when one before it could not be). Throws one Failure
    /// naming every file that could not be opened.
    void openAll(const QString &appDir);

    /// Closes the open tables so that their files can be replaced; an edit under way is posted first, so it is
    /// in the file that is set aside.
    void closeForRestore();
    /// Opens again the tables closeForRestore() closed, from the files now in the folder.
    void reopenAfterRestore();

private:
    QString m_appDir;
    QList<DataSet *> m_closedForRestore;
};
