// A last line in the log from a program that dies: the signal and a backtrace on standard error.
#pragma once

namespace CrashReport {

/// Installs handlers for the signals that end the program without its saves (SIGSEGV, SIGABRT, SIGBUS,
/// SIGFPE, SIGILL). Each writes "Veltrane: ended by signal N (NAME)" and a backtrace to standard error with
/// async-signal-safe calls only, then ends the program by the same signal, so that its parent and a core
/// dump still see how it ended. An exception that reaches std::terminate is named on standard error first.
void install();

} // namespace CrashReport
