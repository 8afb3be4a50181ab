/*
 * Steps are kept in the order they were added, each with its name and needs. `run` clears the
 * three result lists, then checks each step's needs against the steps completed so far. A step
 * missing any need goes to `m_leftOut`; the others are called, and one that throws is reported and
 * goes to `m_failed`. Since needs are looked up only among earlier completed names, a need naming
 * a later step, or no step at all, always leaves its step out.
 */
#include "app/StartupSequence.h"

#include "app/StartupTrace.h"
#include "platform/Failure.h"

#include <QDebug>

#include <exception>

void StartupSequence::add(const QString &name, Step step, const QStringList &needs)
{
    m_steps.push_back({name, std::move(step), needs});
}

bool StartupSequence::run(const Reporter &report)
{
    m_completed.clear();
    m_failed.clear();
    m_leftOut.clear();
    for (auto &[name, step, needs] : m_steps) {
        // Checked only between steps; once set, the remaining steps are neither run nor listed
        // anywhere.
        if (m_stopped)
            return false;
        QStringList missing;
        for (const QString &need : std::as_const(needs)) {
            if (!m_completed.contains(need))
                missing << need;
        }
        if (!missing.isEmpty()) {
            // Said once, in the log: the failure that caused it was reported already.
            qWarning().noquote() << "Veltrane: the start-up step" << name << "is left out: it needs"
                                 << missing.join(QStringLiteral(", "));
            m_leftOut << name;
            continue;
        }
        try {
            step();
        } catch (const Failure &f) {
            m_failed << name;
            report(f.text());
            continue;
        } catch (const std::exception &e) {
            // Any other standard exception is reported by its `what()` text; anything that is not
            // a `std::exception` still leaves `run`.
            m_failed << name;
            report(QString::fromLocal8Bit(e.what()));
            continue;
        }
        m_completed << name;
        StartupTrace::mark(name);
    }
    return m_failed.isEmpty() && m_leftOut.isEmpty();
}
