#include "app/DataBackupJournal.h"

#include "files/SafeFile.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = QByteArrayLiteral("veltrane restore journal");
const QByteArray kCommitted = QByteArrayLiteral("committed");
// A journal names a handful of files; anything much larger is not one of ours.
constexpr qint64 kJournalLimit = 64 * 1024;

Failure unableToWrite(const QString &path)
{
    return Failure(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

using SafeFile::renameOver;
using SafeFile::syncFolder;

/// A name the journal may give: one file right in the program folder, never a way out of it.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

const QString DataBackupJournal::fileName = QStringLiteral(".veltrane-restore-journal");

DataBackupJournal::DataBackupJournal(QString folder, BeforeChange beforeChange)
    : m_folder(std::move(folder)), m_beforeChange(std::move(beforeChange))
{}

QString DataBackupJournal::keptName(const QString &name)
{
    return QLatin1Char('.') + name + QStringLiteral(".veltrane-stash");
}

bool DataBackupJournal::exists() const
{
    return SafeFile::exists(path(fileName));
}

void DataBackupJournal::change()
{
    if (m_beforeChange)
        m_beforeChange();
}

void DataBackupJournal::write(bool committed)
{
    QByteArray text = kHeader + '\n';
    text += "source\t" + m_source.toUtf8() + '\n';
    for (const Move &m : std::as_const(m_moves))
        text += "move\t" + m.from.toUtf8() + '\t' + m.to.toUtf8() + '\n';
    if (committed)
        text += kCommitted + '\n';
    change();
    // Written whole beside its place and renamed in, the folder flushed: on disk before the next step.
    SafeFile::write(path(fileName), text);
}

void DataBackupJournal::run(const QString &source, const QList<Move> &moves)
{
    for (const Move &m : moves) {
        if (!isPlainName(m.from) || !isPlainName(m.to))
            throw unableToWrite(path(m.to));
    }
    if (exists())
        throw Failure(QStringLiteral("An earlier restore is unfinished (%1)").arg(path(fileName)));
    m_source = source;
    m_moves.clear();
    // A kept file left from an earlier try would be taken for what a move replaced: it goes first, and
    // something that is not a file of ours there stops the restore before anything moves.
    for (const Move &m : moves) {
        const QString kept = path(keptName(m.to));
        if (!SafeFile::exists(kept))
            continue;
        if (!SafeFile::isRegularFile(kept))
            throw unableToWrite(path(m.to));
        change();
        if (!QFile::remove(kept))
            throw unableToWrite(path(m.to));
    }
    m_moves = moves;
    write(false);
    m_started = true;
    for (const Move &m : std::as_const(m_moves)) {
        const QString to = path(m.to);
        if (SafeFile::exists(to)) {
            change();
            if (!renameOver(to, path(keptName(m.to))))
                throw unableToWrite(to);
        }
        change();
        if (!renameOver(path(m.from), to))
            throw unableToWrite(to);
    }
}

void DataBackupJournal::commit()
{
    // The renames reach the disk before the journal says they are all made.
    syncFolder(m_folder);
    write(true);
    finish(m_moves);
    m_moves.clear();
    m_started = false;
}

void DataBackupJournal::rollback()
{
    if (!m_started)
        return; // stopped before the journal was written: nothing moved
    undo(m_moves);
    m_moves.clear();
    m_started = false;
}

void DataBackupJournal::undo(const QList<Move> &moves)
{
    // Backwards, each move judged by what is on disk, so that undoing again after a kill halfway through the
    // undo continues where it stopped.
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        const QString from = path(it->from);
        const QString to = path(it->to);
        const QString kept = path(keptName(it->to));
        if (!SafeFile::exists(from) && SafeFile::exists(to)) {
            change();
            if (!renameOver(to, from))
                throw unableToWrite(from);
        }
        if (SafeFile::exists(kept) && !SafeFile::exists(to)) {
            change();
            if (!renameOver(kept, to))
                throw unableToWrite(to);
        }
    }
    syncFolder(m_folder);
    change();
    QFile::remove(path(fileName));
    syncFolder(m_folder);
}

void DataBackupJournal::finish(const QList<Move> &moves)
{
    for (const Move &m : moves) {
        const QString kept = path(keptName(m.to));
        if (SafeFile::isRegularFile(kept)) {
            change();
            QFile::remove(kept);
        }
    }
    change();
    QFile::remove(path(fileName));
    syncFolder(m_folder);
}

DataBackupJournal::Recovery DataBackupJournal::recover()
{
    Recovery result;
    if (!exists())
        return result;
    const QString journal = path(fileName);
    const std::optional<QByteArray> bytes = SafeFile::read(journal, kJournalLimit);
    if (!bytes)
        return result;
    auto notAJournal = [&journal] {
        return Failure(
            QStringLiteral("%1 is not a restore journal; it is left as it is").arg(QDir::toNativeSeparators(journal)));
    };
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        throw notAJournal();
    QList<Move> moves;
    bool committed = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        if (committed)
            throw notAJournal(); // nothing follows the mark
        const QList<QByteArray> parts = line.split('\t');
        if (parts.first() == "source" && parts.size() >= 2) {
            result.source = QString::fromUtf8(line.mid(parts.first().size() + 1));
        } else if (parts.first() == "move" && parts.size() == 3) {
            const Move m{QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2])};
            if (!isPlainName(m.from) || !isPlainName(m.to))
                throw notAJournal();
            moves.append(m);
        } else if (line == kCommitted) {
            committed = true;
        } else {
            throw notAJournal();
        }
    }
    if (committed) {
        finish(moves);
        result.outcome = Outcome::Finished;
    } else {
        undo(moves);
        result.outcome = Outcome::RolledBack;
    }
    return result;
}
