// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace
{

Q_LOGGING_CATEGORY(lcApp, "varnex.app")

constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGINT, SIGHUP};

// What the handlers read: set before they are installed, cleared after they are removed.
volatile std::sig_atomic_t g_writeFd = -1;
// Zero means no stop signal yet, which works because signal numbers are positive; endNow exits
// with 128 plus this value, so a first SIGTERM (15 on Linux) ends with status 143.
volatile std::sig_atomic_t g_firstSignal = 0;
// A copy of m_boundSeconds, so that the handler can arm the alarm without touching the object.
volatile std::sig_atomic_t g_boundSeconds = 0;
// Claimed by install() with exchange(), so a second object's install() returns false; released by
// a failed install() and by uninstall().
std::atomic<bool> g_taken{false};

// The actions in place before install(). A signal that was ignored at start is marked not handled
// and is neither replaced nor restored.
struct SavedActions {
    std::array<struct sigaction, kStopSignals.size()> stop{};
    std::array<bool, kStopSignals.size()> handled{};
    struct sigaction alarm {
    };
};
SavedActions g_saved;

// Only write() and _exit() are called, because this runs inside a signal handler.
void endNow()
{
    static constexpr char kText[] = "varnex: the station did not close in time; it ends now\n";
    (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(128 + int(g_firstSignal));
}

extern "C" void onStopSignal(int number)
{
    // The other stop signals are blocked while this runs, so the check and the note are one.
    if (g_firstSignal != 0)
        endNow(); // asked twice: the operator or the system does not wait any longer
    g_firstSignal = number;
    ::alarm(unsigned(g_boundSeconds));
    // write() may change errno, and the interrupted code may still read it.
    const int savedErrno = errno;
    // Signal numbers fit in one byte. On the non-blocking pipe a write to a full pipe is dropped
    // rather than blocking the handler, and a full pipe already wakes readPipe.
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)!::write(int(g_writeFd), &byte, 1);
    errno = savedErrno;
}

extern "C" void onBoundPassed(int)
{
    endNow();
}

// If the query itself fails, the signal counts as not ignored and gets the handler.
bool wasIgnored(int number)
{
    struct sigaction current {
    };
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

// A bound of 0 becomes 1 second, because alarm(0) would arm nothing.
StopSignals::StopSignals(unsigned boundSeconds, QObject *parent)
    : QObject(parent), m_boundSeconds(boundSeconds == 0 ? 1 : boundSeconds)
{
}

StopSignals::~StopSignals()
{
    uninstall();
}

bool StopSignals::install()
{
    if (m_installed)
        return true;
    if (g_taken.exchange(true))
        return false;
    int fds[2];
    // With O_NONBLOCK the handler's write never blocks, and readPipe's loop stops at an empty pipe
    // instead of waiting. O_CLOEXEC keeps both ends out of child processes.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "stop signals cannot be caught: no pipe";
        g_taken = false;
        return false;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_writeFd = m_writeFd;
    g_firstSignal = 0;
    g_boundSeconds = std::sig_atomic_t(m_boundSeconds);

    // The notifier exists before any handler is installed, so a byte written at once is still
    // read.
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::readPipe);

    struct sigaction action {
    };
    // Blocking all three stop signals while the handler runs makes its check and note atomic.
    // SA_RESTART resumes interrupted system calls instead of failing them with EINTR.
    action.sa_handler = onStopSignal;
    ::sigemptyset(&action.sa_mask);
    for (int number : kStopSignals)
        ::sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        g_saved.handled[i] = !wasIgnored(kStopSignals[i]);
        if (g_saved.handled[i])
            ::sigaction(kStopSignals[i], &action, &g_saved.stop[i]);
    }
    struct sigaction bound {
    };
    // This handler is installed each time, but SIGALRM is armed only by a stop signal.
    bound.sa_handler = onBoundPassed;
    ::sigemptyset(&bound.sa_mask);
    ::sigaction(SIGALRM, &bound, &g_saved.alarm);
    m_installed = true;
    return true;
}

void StopSignals::uninstall()
{
    if (!m_installed)
        return;
    // The handlers are restored and the alarm cancelled before the pipe closes, so no handler
    // writes to a closed or reused descriptor.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (g_saved.handled[i])
            ::sigaction(kStopSignals[i], &g_saved.stop[i], nullptr);
    }
    ::alarm(0);
    ::sigaction(SIGALRM, &g_saved.alarm, nullptr);
    // The notifier goes before its descriptor is closed.
    m_notifier.reset();
    g_writeFd = -1;
    ::close(m_writeFd);
    ::close(m_readFd);
    m_readFd = m_writeFd = -1;
    g_firstSignal = 0;
    m_installed = false;
    g_taken = false;
}

void StopSignals::readPipe()
{
    // One wake-up may stand for several bytes; only the first signal counts.
    unsigned char bytes[16];
    int first = 0;
    ssize_t got = 0;
    while ((got = ::read(m_readFd, bytes, sizeof bytes)) > 0) {
        if (first == 0)
            first = bytes[0];
    }
    // uninstall() does not reset m_emitted, so one object emits stopRequested at most once in its
    // life.
    if (first == 0 || m_emitted)
        return;
    m_emitted = true;
    qCInfo(lcApp) << "stop signal" << first << "- closing the station";
    emit stopRequested(first);
}
