// What the program's own writes leave in its folder when it is killed halfway, removed at the next start.
#pragma once

#include <QString>
#include <QStringList>

namespace StartupLeftovers {

/// Removes from the program folder `appDir` (ending in '/') the leftovers of writes cut short, and only
/// names the program itself makes, only regular files:
/// - a file written beside its place before being renamed over it: "note2.rtf.Ab3xYz", "veltrane.ini.Ab3xYz",
///   a language file's, a table's being made (with its SQLite journal), a recording's;
/// - a restore's copies and kept files (".alarm.cds.veltrane-copy", ".alarm.old.veltrane-stash"), unless a
///   restore journal is there still: then they are what it needs;
/// - a table's SQLite journal that no longer holds a change to undo (a hot one is first rolled back into its
///   table by SQLite itself), or whose table file is gone and would be made anew.
/// Anything else, and anything that is not a regular file, is left as it is. Returns the names removed.
QStringList clean(const QString &appDir);

} // namespace StartupLeftovers
