// The written record of a restore's renames: a restore cut short (a kill, a power cut) is undone or finished at
// the next start from it, so the tables and notes are never left missing.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class DataBackupJournal
{
public:
    /// One rename inside the program folder: `from` takes the name `to` (plain file names, no folders).
    struct Move
    {
        QString from;
        QString to;

        bool operator==(const Move &) const = default;
    };

    /// Where an unfinished restore stood when the program found its journal at start.
    enum class Outcome {
        None,       ///< no journal: no restore was under way
        RolledBack, ///< the renames were undone: the program's files are the ones from before the restore
        Finished    ///< every rename had been made: the restored files stay, the files they replaced are gone
    };

    struct Recovery
    {
        Outcome outcome = Outcome::None;
        /// The folder the restore came from, as the journal gives it.
        QString source;
    };

    /// The journal's file name in the program folder.
    static const QString fileName;

    /// Called before each change on disk (each rename, removal and write of the journal); a test stops the
    /// work there to play a kill at that point.
    using BeforeChange = std::function<void()>;

    /// `folder`: the program folder, ending in '/'.
    explicit DataBackupJournal(QString folder, BeforeChange beforeChange = {});

    /// The hidden name under which the file that a move replaces is kept until the restore is committed.
    static QString keptName(const QString &name);

    /// Writes the journal (on disk before anything moves), then makes the moves in order; a file a move replaces
    /// is kept under its kept name. Throws Failure("Unable to write to <to>") for the first move that cannot be
    /// made; the moves made before it stay until rollback().
    void run(const QString &source, const QList<Move> &moves);
    /// Once every move is made: the restore counts as done from here on, even if the program is killed
    /// now; the kept files and the journal are removed.
    void commit();
    /// Every move made is undone, what it replaced is put back, and the journal is removed. Throws Failure
    /// naming the file that cannot be put back; the journal then stays for the next start.
    void rollback();

    /// At start: a journal left behind is finished when it was committed and rolled back otherwise. Throws
    /// Failure when the journal cannot be read or a file cannot be put back; the journal is kept then.
    Recovery recover();

    /// Whether a journal is in the folder (a restore under way, or one that could not be recovered).
    bool exists() const;

private:
    void change();
    QString path(const QString &name) const { return m_folder + name; }
    void write(bool committed);
    void undo(const QList<Move> &moves);
    void finish(const QList<Move> &moves);

    QString m_folder;
    BeforeChange m_beforeChange;
    QString m_source;
    QList<Move> m_moves;
    /// The journal of this run is on disk: the moves may have begun.
    bool m_started = false;
};
