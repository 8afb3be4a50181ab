// Times the load of a note whose one paragraph changes format 100,000 times (and 20,000 and 40,000 for the
// slope) into a note editor, layout included. Prints the note's size and milliseconds (median of the runs).
#include "notes/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>

namespace {

/// A note of the kind a word processor writes, with `changes` switches of bold in its one paragraph.
QByteArray noteWithFormatChanges(int changes)
{
    QByteArray rtf
        = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n\\pard\\f0\\fs20 ";
    for (int i = 0; i < changes; ++i)
        rtf += (i % 2 == 0) ? "\\b w\\b0 " : "x ";
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

double medianMs(int runs, const QByteArray &rtf)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QTextEdit editor;
        editor.resize(478, 290);
        editor.show();
        QElapsedTimer t;
        t.start();
        RtfReader::read(rtf, editor.document());
        // What the window needs before it can show the note: the document laid out.
        editor.document()->documentLayout()->documentSize();
        QApplication::processEvents();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    for (const int changes : {20000, 40000, 100000}) {
        const QByteArray rtf = noteWithFormatChanges(changes);
        out << "Note load with " << changes << " format changes in one paragraph (" << rtf.size() / 1024
            << " KB): " << medianMs(5, rtf) << " ms" << Qt::endl;
    }
    return 0;
}
