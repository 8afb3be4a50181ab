/*
 * Reads the arguments in two passes. The first pass refuses anything that is not one of the four
 * known spellings. The second lets the first argument choose between help and version, and with no
 * arguments the default Answer lets the start go on. print then sends the text to stdout or stderr
 * and flushes it.
 */
#include "app/CommandLine.h"

#include <cstdio>

namespace CommandLine {

namespace {

// The exit status for an unknown argument, set apart from the 0 that help and version return.
constexpr int RefusedStatus = 2;

QString helpText()
{
    return QStringLiteral(
        "Usage: Veltrane [--help | --version]\n"
        "A desktop clock with trading sessions, planner, notes, phone book and economic calendar.\n"
        "Its data lives in the program's folder; a second start shows the copy already running there.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n");
}

} // namespace

Answer read(const QStringList &arguments)
{
    Answer answer;
    // Every argument is checked first: "--help --bogus" is a mistake, not a request for help.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help") || argument == QLatin1String("-v")
            || argument == QLatin1String("--version"))
            continue;
        // Shown quoted and cut short: the argument may be anything, even lines of text.
        QString shown = argument.left(60);
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A refusal goes to stderr (third field) with status 2.
        return {false, QStringLiteral("Veltrane: unknown argument \"%1\" (try --help)\n").arg(shown), true,
                RefusedStatus};
    }
    // Reached only when every argument is known, and it returns on the first one: "-v -h" prints
    // the version and "-h -v" the help.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return {false, helpText(), false, 0};
        return {false, QStringLiteral("Veltrane %1\n").arg(QLatin1String(VELTRANE_VERSION)), false, 0};
    }
    return answer;
}

void print(const Answer &answer)
{
    const QByteArray bytes = answer.text.toLocal8Bit();
    std::FILE *stream = answer.toStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed at once, so the text is out before the caller returns the status and the process
    // ends.
    std::fflush(stream);
}

} // namespace CommandLine
