// One copy per data folder: the first start owns it, a later one has it shown and ends, a copy that is ending
// hands over, and a socket file left by a killed copy stops nothing.
#include "app/SingleCopyGuard.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Start = SingleCopyGuard::Start;

namespace {

/// A later start in its own thread (it waits without an event loop), while this thread serves the first copy.
std::future<Start> startAnother(const QString &dataFolder, const QString &meetingFolder, std::chrono::milliseconds wait)
{
    return std::async(std::launch::async, [=] {
        SingleCopyGuard later(dataFolder, meetingFolder);
        const Start start = later.claim(wait);
        return start;
    });
}

bool ready(const std::future<Start> &result)
{
    return result.wait_for(0s) == std::future_status::ready;
}

/// A socket file with nobody behind it, as a killed copy leaves one.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(fd, 1), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));
}

} // namespace

class TestSingleCopy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void secondStartHasTheFirstShownAndEnds();
    void copiesOfOtherFoldersDoNotMeet();
    void socketLeftByAKilledCopyStopsNothing();
    void endingCopyHandsOverWithinTheWait_data();
    void endingCopyHandsOverWithinTheWait();
    void copyThatNeverAnswersIsReportedAfterTheWait();
    void strangerRequestShowsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_meeting;
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestSingleCopy::init()
{
    m_meeting = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
}

void TestSingleCopy::secondStartHasTheFirstShownAndEnds()
{
    SingleCopyGuard first(m_data->path(), m_meeting->path());
    QCOMPARE(first.claim(10s), Start::Own);
    first.serve();
    QSignalSpy shown(&first, &SingleCopyGuard::showRequested);

    // The same folder named another way is the same folder.
    auto second = startAnother(m_data->path() + QStringLiteral("/./"), m_meeting->path(), 20s);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ready(second);
        },
        30000));
    QCOMPARE(second.get(), Start::OtherShown);
    QCOMPARE(shown.count(), 1);

    // It stays the owner for every later start.
    auto third = startAnother(m_data->path(), m_meeting->path(), 20s);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ready(third);
        },
        30000));
    QCOMPARE(third.get(), Start::OtherShown);
    QCOMPARE(shown.count(), 2);
}

void TestSingleCopy::copiesOfOtherFoldersDoNotMeet()
{
    QTemporaryDir otherData;
    SingleCopyGuard first(m_data->path(), m_meeting->path());
    QCOMPARE(first.claim(10s), Start::Own);
    SingleCopyGuard other(otherData.path(), m_meeting->path());
    QVERIFY(other.socketPath() != first.socketPath());
    QCOMPARE(other.claim(10s), Start::Own);
}

void TestSingleCopy::socketLeftByAKilledCopyStopsNothing()
{
    SingleCopyGuard first(m_data->path(), m_meeting->path());
    leaveStaleSocket(first.socketPath());
    QCOMPARE(first.claim(10s), Start::Own);
    first.serve();
    QSignalSpy shown(&first, &SingleCopyGuard::showRequested);
    // And the new owner is reachable under the same name.
    auto second = startAnother(m_data->path(), m_meeting->path(), 20s);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ready(second);
        },
        30000));
    QCOMPARE(second.get(), Start::OtherShown);
    QCOMPARE(shown.count(), 1);
}

void TestSingleCopy::endingCopyHandsOverWithinTheWait_data()
{
    QTest::addColumn<bool>("socketClosed");
    // A copy that ends closes its socket at once and lets go of the lock after its last save.
    QTest::newRow("socket closed, lock held") << true;
    // A copy in its last steps that never reads the socket again: the request waits in the queue unanswered.
    QTest::newRow("socket open but never read") << false;
}

void TestSingleCopy::endingCopyHandsOverWithinTheWait()
{
    QFETCH(bool, socketClosed);
    auto old = std::make_unique<SingleCopyGuard>(m_data->path(), m_meeting->path());
    QCOMPARE(old->claim(10s), Start::Own);
    if (socketClosed)
        old->stopServing();
    QSignalSpy shown(old.get(), &SingleCopyGuard::showRequested);

    auto successor = startAnother(m_data->path(), m_meeting->path(), 60s);
    // The successor waits as long as the old copy holds on.
    QTest::qWait(300);
    QVERIFY(!ready(successor));
    old.reset();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ready(successor);
        },
        30000));
    QCOMPARE(successor.get(), Start::Own);
    QCOMPARE(shown.count(), 0);
}

void TestSingleCopy::copyThatNeverAnswersIsReportedAfterTheWait()
{
    SingleCopyGuard stuck(m_data->path(), m_meeting->path());
    QCOMPARE(stuck.claim(10s), Start::Own);
    // Owner, but no event loop ever serves its socket.
    SingleCopyGuard later(m_data->path(), m_meeting->path());
    QCOMPARE(later.claim(200ms), Start::OtherSilent);
}

void TestSingleCopy::strangerRequestShowsNothing()
{
    SingleCopyGuard first(m_data->path(), m_meeting->path());
    QCOMPARE(first.claim(10s), Start::Own);
    first.serve();
    QSignalSpy shown(&first, &SingleCopyGuard::showRequested);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, first.socketPath().toLocal8Bit().constData(), sizeof(address.sun_path));
    QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    const QByteArray junk(200, 'x');
    ::send(fd, junk.constData(), static_cast<size_t>(junk.size()), MSG_NOSIGNAL);
    // The owner hangs up on it without an answer and without showing anything.
    char byte = 0;
    ssize_t got = -1;
    int error = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            error = errno;
            return got >= 0 || (error != EAGAIN && error != EWOULDBLOCK);
        },
        30000));
    ::close(fd);
    // Closed with the junk unread, the connection may also end in a reset.
    QVERIFY2(got == 0 || (got < 0 && error == ECONNRESET), qPrintable(QString::number(got)));
    QCOMPARE(shown.count(), 0);
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "test_single_copy.moc"
