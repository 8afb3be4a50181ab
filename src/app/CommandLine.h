// The program's command line: --help and --version answer and end; anything else is refused. Read before the
// application object exists, so that neither needs a display.
#pragma once

#include <QString>
#include <QStringList>

namespace CommandLine {

/// What the program does with its arguments.
struct Answer
{
    /// True: go on with the normal start; the other fields are empty.
    bool start = true;
    /// For stdout (help, version) or stderr (a refusal), ending with a line break.
    QString text;
    bool toStandardError = false;
    int status = 0;
};

/// `arguments` without the program's own name.
Answer read(const QStringList &arguments);

/// Writes the answer's text where it belongs; the status is the caller's to return.
void print(const Answer &answer);

} // namespace CommandLine
