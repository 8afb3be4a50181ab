/*
 * Keeps one running copy per data folder and user. `claim` opens a lock file whose name comes from
 * the user id and a hash of the folder path, then tries a non-blocking exclusive `flock`. The
 * winner binds a Unix socket beside the lock. A loser connects, sends a show request, and polls in
 * short slices for a one-byte answer or for the lock to come free. `serve` hooks the socket into
 * the event loop: each accepted client from the same user is buffered up to a newline, answered,
 * dropped, and only then `showRequested` is emitted. `stopServing` removes the socket but keeps
 * the lock; `release`, also run at destruction, closes the lock file too.
 */
#include "app/SingleCopyGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The newline marks where a request ends for `readClient`; the terminating NUL is never sent
// (`sizeof - 1`).
constexpr char ShowRequest[] = "show\n";
// The one byte a serving copy sends back before dropping the client; any other byte, or a close,
// counts as no answer.
constexpr char ShownAnswer = 'S';
/// A request longer than this is not ours.
constexpr qsizetype MaxRequest = 64;
/// Starts waiting for an answer at the same time; more are turned away.
constexpr size_t MaxClients = 8;
/// How often a waiting start looks again at the lock and the socket.
constexpr int LookAgainMs = 25;

// `sun_path` must hold the path's local 8-bit bytes plus a terminating NUL, hence strictly
// smaller: with a 108-byte `sun_path`, a 107-byte path fits and a 108-byte one does not.
bool fitsSocketAddress(const QString &path)
{
    return path.toLocal8Bit().size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

// Takes the first existing folder, among the runtime folder, Qt's temporary path and /tmp, that
// leaves room for the name; if none fits, /tmp is returned anyway and `addressOf` cuts the path.
QString meetingFolderFor(const QString &base)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const QString &folder : {runtime, QDir::tempPath(), QStringLiteral("/tmp")}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && fitsSocketAddress(folder + QLatin1Char('/') + base))
            return folder;
    }
    return QStringLiteral("/tmp");
}

sockaddr_un addressOf(const QString &path)
{
    // Zero-initialised so the copied path stays NUL-terminated: at most `sun_path` size minus one
    // bytes are copied, so a too-long path is cut short.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(),
                std::min(static_cast<size_t>(bytes.size()), sizeof(address.sun_path) - 1));
    return address;
}

/// A connected socket, or -1 when nobody listens (no file, a stale file, a full queue).
int connectTo(const QString &path)
{
    // Non-blocking, so `connect` and `send` return at once instead of holding up the start.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_un address = addressOf(path);
    // The request goes out right after connecting, so the holder can answer as soon as it accepts;
    // a short send counts as failure.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::send(fd, ShowRequest, sizeof(ShowRequest) - 1, MSG_NOSIGNAL) != sizeof(ShowRequest) - 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    // `SO_PEERCRED` gives the connecting process's credentials; a peer with another user id is
    // refused.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

// One accepted connection: its socket, the bytes read so far, and the notifier that calls
// `readClient` when it is readable.
struct SingleCopyGuard::Client
{
    int fd = -1;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
};

SingleCopyGuard::SingleCopyGuard(const QString &dataFolder, const QString &meetingFolder, QObject *parent)
    : QObject(parent)
{
    // `canonicalFilePath` is empty while the folder does not exist; then the cleaned absolute path
    // is used, so such a folder still gets a name.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath().isEmpty()
                               ? QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())
                               : QFileInfo(dataFolder).canonicalFilePath();
    // The user id plus the first 24 hex digits of the path's SHA-256 give veltrane-<uid>-<24 hex
    // digits>, the same for the same folder and user every time.
    const QString name
        = QStringLiteral("veltrane-%1-%2")
              .arg(::getuid())
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24)));
    // An explicit meeting folder is used as given, without the length check.
    m_base = (meetingFolder.isEmpty() ? meetingFolderFor(name) : meetingFolder) + QLatin1Char('/') + name;
}

SingleCopyGuard::~SingleCopyGuard()
{
    release();
}

SingleCopyGuard::Start SingleCopyGuard::claim(std::chrono::milliseconds wait)
{
    // Opened once and kept across calls; `O_NOFOLLOW` makes the open fail when the lock path is a
    // symbolic link, and this copy then runs Unguarded.
    if (m_lockFd < 0)
        m_lockFd = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) {
        qWarning("Veltrane: no guard against a second copy: %s: %s", qPrintable(lockPath()), std::strerror(errno));
        return Start::Unguarded;
    }
    // With a wait of zero the loop still makes one lock attempt and one connect before returning
    // OtherSilent.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int asking = -1;
    for (;;) {
        // The lock goes with the process: a copy that was killed holds nothing any more.
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
            if (asking >= 0)
                ::close(asking);
            // A failed `listen` is only logged: this copy still owns the folder, it just cannot be
            // asked to show itself.
            listen();
            return Start::Own;
        }
        // Connects again only after the last connection was closed without an answer, or nobody
        // was listening yet.
        if (asking < 0)
            asking = connectTo(socketPath());
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Each slice is at most `LookAgainMs`, so the lock is retried often even while a connected
        // copy says nothing; 60 ms left gives slices of 25, 25 and 10.
        const int slice = static_cast<int>(std::min<long long>(left.count(), LookAgainMs));
        if (asking < 0) {
            ::poll(nullptr, 0, slice);
            continue;
        }
        pollfd answer{asking, POLLIN, 0};
        if (::poll(&answer, 1, slice) <= 0)
            continue;
        char byte = 0;
        const ssize_t got = ::recv(asking, &byte, 1, 0);
        if (got == 1 && byte == ShownAnswer) {
            ::close(asking);
            return Start::OtherShown;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Closed without an answer: that copy is ending; wait for its lock.
        ::close(asking);
        asking = -1;
    }
    if (asking >= 0)
        ::close(asking);
    return Start::OtherSilent;
}

// Runs only with the lock held, which is why any socket file already there may be removed first.
bool SingleCopyGuard::listen()
{
    const QByteArray path = socketPath().toLocal8Bit();
    // Whoever holds the lock owns the name: a file left here is from a copy that died.
    ::unlink(path.constData());
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(socketPath());
    // A umask of 0077 during `bind` leaves the socket file to its owner only; it is restored at
    // once because the umask is process-wide.
    const mode_t before = ::umask(0077);
    const bool bound
        = m_listenFd >= 0 && ::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::umask(before);
    if (!bound || ::listen(m_listenFd, static_cast<int>(MaxClients)) != 0) {
        qWarning("Veltrane: a second start cannot reach this copy: %s: %s", path.constData(), std::strerror(errno));
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    return true;
}

void SingleCopyGuard::serve()
{
    // Does nothing without a listening socket or when already serving, so repeated calls are
    // harmless.
    if (m_listenFd < 0 || m_listenNotifier)
        return;
    m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleCopyGuard::acceptConnections);
}

void SingleCopyGuard::acceptConnections()
{
    for (;;) {
        // Accepts until `accept4` fails (normally with nothing queued), since one activation may
        // stand for several waiting connections.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Closed at once, so such an asker sees a close without an answer and goes back to waiting
        // for the lock.
        if (m_clients.size() >= MaxClients || !sameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        // The notifier has no parent; the Client owns it until `dropClient` hands it to
        // `deleteLater`.
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // `raw` stays valid while the client is in `m_clients`; `dropClient` disables the notifier
        // before the Client is freed.
        Client *raw = client.get();
        connect(raw->notifier.get(), &QSocketNotifier::activated, this, [this, raw] {
            readClient(raw);
        });
        m_clients.push_back(std::move(client));
    }
}

void SingleCopyGuard::readClient(Client *client)
{
    char buffer[MaxRequest];
    const ssize_t got = ::recv(client->fd, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // A return of 0 is the peer's close; any other error drops the client too.
    if (got <= 0) {
        dropClient(client);
        return;
    }
    client->received.append(buffer, got);
    // Only the first line is judged; bytes after the newline are ignored.
    const qsizetype end = client->received.indexOf('\n');
    if (end < 0) {
        // Two reads of 40 bytes with no newline make 80 > 64, and the client is dropped.
        if (client->received.size() > MaxRequest)
            dropClient(client);
        return;
    }
    // Must equal the whole five-byte request; anything else gets no answer and is only dropped.
    const bool show = client->received.left(end + 1) == ShowRequest;
    if (show)
        ::send(client->fd, &ShownAnswer, 1, MSG_NOSIGNAL);
    dropClient(client);
    // Last: the window may run a nested loop, and the client is answered and gone by then.
    if (show)
        emit showRequested();
}

void SingleCopyGuard::dropClient(Client *client)
{
    // A pointer no longer in the list is ignored, so dropping the same client twice does nothing.
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), [client](const auto &c) {
        return c.get() == client;
    });
    if (found == m_clients.end())
        return;
    // Disabled first, so no later activation can reach `readClient` with this pointer.
    client->notifier->setEnabled(false);
    ::close(client->fd);
    // Deleted later: this may run inside the notifier's own signal.
    client->notifier.release()->deleteLater();
    // Erasing frees the Client; its notifier was released first, so it is not deleted twice.
    m_clients.erase(found);
}

void SingleCopyGuard::stopServing()
{
    while (!m_clients.empty())
        dropClient(m_clients.front().get());
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(socketPath().toLocal8Bit().constData());
    }
}

void SingleCopyGuard::release()
{
    stopServing();
    if (m_lockFd >= 0) {
        // Closing lets go of the lock; the file stays, so that every copy locks the same one.
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}
