// A consistent, checked copy of a table file, taken while the program (or another copy of it) may be writing.
#pragma once

#include <QString>
#include <QStringList>

namespace TableFileCopy {

/// Copies the table file at `source` to a new file at `target` (whatever was at `target` is replaced) with
/// SQLite's online backup, which reads every page inside one read transaction, so a write that comes at the
/// same time is either wholly in the copy or not at all. The copy is then checked: its size must be the
/// source's page count times its page size, and SQLite's integrity check must pass.
/// Throws Failure: `Table file "<source>" ...` when the source cannot be read or is not a sound table file,
/// "Unable to write to <target>" when the copy cannot be written or fails its check; no file is left at
/// `target` then. `reportedTarget` is the name failures give for `target` (the final name of a copy made
/// under a temporary one); `target` itself when empty.
void copy(const QString &source, const QString &target, const QString &reportedTarget = {});

/// Whether the table file at `path`, opened read-only, holds the table `table` with every one of `fields`
/// (names compared without regard to case, as the store finds its fields). Throws Failure naming
/// `reportedPath` (`path` when empty) when it cannot be read or lacks the table or a field: a sound file of
/// some other program is refused as surely as a damaged one.
void verifyFields(const QString &path, const QString &table, const QStringList &fields,
                  const QString &reportedPath = {});

} // namespace TableFileCopy
