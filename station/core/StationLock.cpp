// SPDX-License-Identifier: MIT
#include "StationLock.h"

#include "CoreLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool StationLock::take(const QString &path)
{
    // Avoids opening a second descriptor on the same file, whose flock would clash with the lock
    // already held.
    if (isTaken())
        return true;
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock; mode
    // 0600 applies only when the file is created.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcCore) << "cannot open the station lock" << path << std::strerror(errno);
        return false;
    }
    int result = 0;
    // Retried when a signal interrupts the call, so only a real refusal or error ends the attempt.
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is saved first because close() may change it.
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another open of the file holds the lock, which may be another
        // StationLock in this same process.
        if (error == EWOULDBLOCK)
            qCWarning(lcCore) << "another station holds" << path;
        else
            qCWarning(lcCore) << "cannot lock" << path << std::strerror(error);
        return false;
    }
    // The descriptor stays open, and the lock held, until release() or the destructor.
    m_fd = fd;
    return true;
}

void StationLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the lock
    // Safe to repeat: release() on an object that holds nothing changes nothing.
    m_fd = -1;
}
