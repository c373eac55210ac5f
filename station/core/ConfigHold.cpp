// SPDX-License-Identifier: MIT
#include "ConfigHold.h"

#include "CoreLog.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool ConfigHold::take(const QString &path)
{
    if (isTaken())
        return true;
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT makes an empty file with mode 0600 when none exists. O_CLOEXEC keeps the descriptor,
    // and so the lock, out of child processes.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcCore) << "cannot open the configuration file" << path;
        return false;
    }
    // LOCK_NB makes the call fail at once instead of waiting while another holder has the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        qCWarning(lcCore) << "the configuration file is held by another program" << path;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void ConfigHold::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the lock
    m_fd = -1;
    m_path.clear();
}
