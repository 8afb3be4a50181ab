// Runs the main window's start-up steps in order; a failing step is reported and every step that does not
// need it still runs.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class StartupSequence
{
public:
    using Step = std::function<void()>;
    /// Shows a failure's text to the user (the main window passes the prompts' error box).
    using Reporter = std::function<void(const QString &text)>;

    /// `needs`: names of earlier steps this one cannot run without; when one of them failed (or was left out
    /// for the same reason) this step is left out too.
    void add(const QString &name, Step step, const QStringList &needs = {});
    /// Runs the steps in the order they were added. A step that throws is reported through the reporter and
    /// the run goes on with the next step that does not need it: a bad file at start must not keep the
    /// settings from being read or the reminders from firing. Returns whether every step ran.
    bool run(const Reporter &report);
    /// No step after the one running now is started (the program is asked to end meanwhile).
    void stop() { m_stopped = true; }

    /// Names of the steps that ran to the end, in order (for tests and tracing).
    QStringList completed() const { return m_completed; }
    /// Names of the steps that failed, and of those left out because a step they need did not run.
    QStringList failed() const { return m_failed; }
    QStringList leftOut() const { return m_leftOut; }

private:
    struct Entry
    {
        QString name;
        Step step;
        QStringList needs;
    };
    std::vector<Entry> m_steps;
    QStringList m_completed;
    QStringList m_failed;
    QStringList m_leftOut;
    bool m_stopped = false;
};
