#include "app/CrashReport.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kFrames = 64;

// A stack of its own: a handler for a stack overflow cannot run on the stack that overflowed.
alignas(16) char g_altStack[64 * 1024];

void say(const char *text)
{
    const size_t length = std::strlen(text);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, length - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

/// The decimal digits of n (0..999), without the C library's formatting, which is not safe in a handler.
void sayNumber(int n)
{
    char digits[4] = {};
    int i = 3;
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && i > 0);
    say(digits + i);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

extern "C" void reportAndEnd(int sig)
{
    say("Veltrane: ended by signal ");
    sayNumber(sig);
    say(" (");
    say(signalName(sig));
    say("); backtrace:\n");
    void *frames[kFrames];
    const int count = ::backtrace(frames, kFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler was reset on entry: the same signal again ends the program as it would have ended.
    ::raise(sig);
}

void nameTheException()
{
    // Not in a signal handler: the usual calls are allowed here.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            say("Veltrane: an exception was not caught: ");
            say(e.what());
            say("\n");
        } catch (...) {
            say("Veltrane: an exception of an unknown type was not caught\n");
        }
    } else {
        say("Veltrane: the program was ended by std::terminate\n");
    }
    std::abort();
}

} // namespace

void CrashReport::install()
{
    // backtrace() loads the unwinder on its first call, which must not happen inside a handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack = {};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = reportAndEnd;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(nameTheException);
}
