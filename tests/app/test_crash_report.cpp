// The crash handler in a child process that really dies: what it leaves on standard error, and that it still
// dies by the signal that ended it.
#include "app/CrashReport.h"

#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Death { Raise, NullWrite, Abort, UncaughtException };

[[noreturn]] void die(Death how, int sig)
{
    switch (how) {
    case Death::Raise: ::raise(sig); break;
    case Death::NullWrite: {
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
        break;
    }
    case Death::Abort: std::abort();
    case Death::UncaughtException:
        // As an exception that leaves a noexcept function or the event loop ends up.
        try {
            throw std::runtime_error("the table is locked by another copy");
        } catch (...) {
            std::terminate();
        }
    }
    _exit(99);
}

} // namespace

Q_DECLARE_METATYPE(Death)

class TestCrashReport : public QObject
{
    Q_OBJECT
private slots:
    void aDeathLeavesTheSignalAndABacktrace_data()
    {
        QTest::addColumn<Death>("how");
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("said");
        QTest::newRow("segmentation fault") << Death::NullWrite << int(SIGSEGV) << "ended by signal 11 (SIGSEGV)";
        QTest::newRow("abort") << Death::Abort << int(SIGABRT) << "ended by signal 6 (SIGABRT)";
        QTest::newRow("bus error") << Death::Raise << int(SIGBUS) << "ended by signal 7 (SIGBUS)";
        QTest::newRow("floating point") << Death::Raise << int(SIGFPE) << "ended by signal 8 (SIGFPE)";
        QTest::newRow("an exception reaching std::terminate")
            << Death::UncaughtException << int(SIGABRT)
            << "an exception was not caught: the table is locked by another copy";
    }
    void aDeathLeavesTheSignalAndABacktrace()
    {
        QFETCH(Death, how);
        QFETCH(int, sig);
        QFETCH(QString, said);
        int out[2];
        QVERIFY(::pipe(out) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            // No core file from a death the test asks for.
            const rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            CrashReport::install();
            die(how, sig);
        }
        ::close(out[1]);
        QByteArray text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        ::close(out[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), text.constData());
        QCOMPARE(WTERMSIG(status), sig);
        QVERIFY2(text.contains(said.toUtf8()), text.constData());
        QVERIFY2(text.contains("Veltrane: ended by signal " + QByteArray::number(sig)), text.constData());
        // At least a few frames, each a line with an address.
        const QByteArray trace = text.mid(text.indexOf("backtrace:\n") + 11);
        QVERIFY2(trace.count("[0x") >= 3, text.constData());
    }
};

QTEST_GUILESS_MAIN(TestCrashReport)
#include "test_crash_report.moc"
