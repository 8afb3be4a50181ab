// One running copy per data folder. The first copy holds a lock and listens on a local socket, both named
// after the data folder; a later start asks it to show its window and ends. A copy that is ending (after a
// language switch or a restore it starts its successor first) lets go of the socket at once and of the lock
// when its last save is done; the successor waits for that, bounded, before it takes over.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;

class SingleCopyGuard : public QObject
{
    Q_OBJECT
public:
    enum class Start {
        Own,         ///< this copy runs: nobody else holds the folder
        OtherShown,  ///< a running copy answered and shows its window: this one ends
        OtherSilent, ///< a copy holds the folder and did not answer within the wait
        Unguarded,   ///< the lock could not be made (a broken runtime folder): this copy runs unguarded
    };
    Q_ENUM(Start)

    /// dataFolder: the folder whose files the copy writes. meetingFolder: where the lock and the socket live
    /// (private to the user); empty: the user's runtime folder, else the temporary folder.
    explicit SingleCopyGuard(const QString &dataFolder, const QString &meetingFolder = {}, QObject *parent = nullptr);
    ~SingleCopyGuard() override;

    /// Without an event loop: takes the folder when free (no wait at all), else asks the copy that holds it to
    /// show itself, waiting at most `wait` for an answer or for that copy to let go.
    Start claim(std::chrono::milliseconds wait);
    /// Answers show requests from the event loop (once the application object exists). Only after Own.
    void serve();
    /// No more answers; the socket is gone, the lock stays: a successor waits for the end of this copy's saves.
    void stopServing();
    /// Lets go of the folder altogether (also at destruction).
    void release();

    QString socketPath() const { return m_base + QStringLiteral(".socket"); }
    QString lockPath() const { return m_base + QStringLiteral(".lock"); }

signals:
    /// Another start asked for this copy's window.
    void showRequested();

private:
    struct Client;

    bool listen();
    void acceptConnections();
    void readClient(Client *client);
    void dropClient(Client *client);

    QString m_base;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
};
