// What the one-copy guard adds to a start when no other copy runs: taking the folder (lock, stale socket
// removed, listening socket) and letting it go. Prints microseconds (median of the runs).
#include "app/SingleCopyGuard.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>

int main()
{
    QTemporaryDir data;
    QTemporaryDir meeting;
    QList<double> times;
    for (int i = 0; i < 201; ++i) {
        QElapsedTimer t;
        t.start();
        {
            SingleCopyGuard guard(data.path(), meeting.path());
            if (guard.claim(std::chrono::seconds(10)) != SingleCopyGuard::Start::Own)
                return 1;
        }
        times << t.nsecsElapsed() / 1e3;
    }
    std::sort(times.begin(), times.end());
    QTextStream(stdout) << "guard claim and release, nobody else running: " << times.at(times.size() / 2)
                        << " us (median of " << times.size() << ")\n";
    return 0;
}
