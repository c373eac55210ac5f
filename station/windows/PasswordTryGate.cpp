// SPDX-License-Identifier: MIT
#include "PasswordTryGate.h"

#include "Authority.h"
#include "BackgroundJob.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "PasswordCheck.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace
{
// While a wait lasts, the timer fires at least once a second, so the label counts down in whole
// seconds. A shorter remainder fires right when the wait ends.
constexpr qint64 kCountdownStepMs = 1000;
} // namespace

// The wait label stays hidden until refreshWait finds a wait. The timer is single-shot, so each
// refreshWait arms it again, and only while a wait remains. The job is a child of the gate and
// goes with it.
PasswordTryGate::PasswordTryGate(QPushButton *okButton, QLabel *waitLabel, QObject *parent)
    : QObject(parent), m_okButton(okButton), m_waitLabel(waitLabel), m_job(new BackgroundJob(this))
{
    m_waitLabel->hide();
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &PasswordTryGate::refreshWait);
}

void PasswordTryGate::check(const PasswordCheck &check, const QString &typed)
{
    // The flag is set before the worker starts, so the OK button is disabled for the whole check.
    m_checking = true;
    updateButton();
    // The worker gets copies of its own; the answer comes back only through the job, which
    // drops it once the gate is gone.
    m_job->start([this, check = check.detached(), typed = QString(typed.constData(), typed.size())](
                     BackgroundJob::Context &context) {
        const bool matches = check.matches(typed);
        // The result travels back to the gate's thread and reaches onChecked there, never the
        // worker's own code.
        context.post([this, matches] { onChecked(matches); });
    });
}

void PasswordTryGate::cancel()
{
    // The flag is cleared after cancelling, so an answer that still arrives is dropped by the
    // check at the top of onChecked.
    m_job->cancel();
    m_checking = false;
    updateButton();
}

void PasswordTryGate::onChecked(bool matches)
{
    // A cancelled check's answer is dropped.
    if (!m_checking)
        return;
    // State and button are settled before the signal, because a receiver may close the window or
    // open a modal box.
    m_checking = false;
    updateButton();
    emit checked(matches);
}

void PasswordTryGate::refreshWait()
{
    const qint64 remainingMs = Authority::throttle().remainingWaitMs();
    m_waiting = remainingMs > 0;
    if (m_waiting) {
        // The milliseconds are rounded up to seconds, so the label never shows 0 while a wait
        // remains. For example, 1500 gives 2, 1000 gives 1 and 1 gives 1.
        const qint64 seconds = (remainingMs + 999) / 1000;
        m_waitLabel->setText(
            LangStrNS::getMessageOr(LangMessage::kWaitBeforeNextTry,
                                    "Too many wrong passwords. Please wait %1 s before the next "
                                    "try.")
                .arg(seconds));
        m_waitLabel->show();
        // For example, with 2500 ms left the timer runs 1000, then 1000, then 500. The call after
        // that finds no wait and hides the label.
        m_waitTimer.start(int(std::min(remainingMs, kCountdownStepMs)));
    } else {
        m_waitTimer.stop();
        m_waitLabel->hide();
    }
    updateButton();
}

void PasswordTryGate::updateButton()
{
    // The button is enabled only when no check runs and no throttle wait remains.
    m_okButton->setEnabled(!m_checking && !m_waiting);
}
