// SPDX-License-Identifier: MIT
#include "AccessLogWatch.h"

#include "AppEventNS.h"
#include "AppPaths.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "OperatorNotice.h"

namespace
{
} // namespace

// The handler captures this, so it must be cleared before the object goes, as the destructor does.
// The retry timer runs only while the log is reported unwritable.
AccessLogWatch::AccessLogWatch(QObject *parent) : QObject(parent)
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &AccessLogWatch::retryNow);
    Logger::setWritableHandler([this](bool writable) { onWritableChange(writable); });
}

AccessLogWatch::~AccessLogWatch()
{
    // Cleared before the last retry, so a change that retry reports reaches no handler bound to an
    // object being destroyed.
    Logger::setWritableHandler({});
    // The station is ending: a last chance for the lines still waiting.
    if (!Logger::retryPending())
        qWarning("%d access-log lines could not be written", Logger::pendingLineCount());
}

void AccessLogWatch::retryNow()
{
    Logger::retryPending();
}

// Writable stops the retries and adds the recovery event. Unwritable starts the retries and
// reports the outage, both as an event and as an error box.
void AccessLogWatch::onWritableChange(bool writable)
{
    if (writable) {
        m_retry.stop();
        emit eventAdded(AppEventNS::addEvent(LangStrNS::getMessageOr(
            LangMessage::kLogWritableAgain,
            "The access log can be written again; the lines kept meanwhile have been written")));
        return;
    }
    // start() restarts a timer that is already running. The next retry therefore comes kRetryMs
    // (10 s) after the latest report.
    m_retry.start();
    const QString text =
        LangStrNS::getMessageOr(LangMessage::kLogUnwritable,
                                "The access log %1 cannot be written (is its disk full or "
                                "read-only?). The station goes on; logins and exits are kept in "
                                "memory and written to the log once it can be written again.")
            .arg(AppPaths::accessLogFile());
    // The event is added and emitted at once. Only the error box waits for the event loop.
    emit eventAdded(AppEventNS::addEvent(text));
    // Not inside the login that found the outage: the box would hold the login up.
    QTimer::singleShot(0, this, [text] { OperatorNotice::error(text); });
}
