// SPDX-License-Identifier: MIT
#include "MediaFile.h"

#include "WriteFaults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

MediaFile::~MediaFile()
{
    Close();
}

MediaFile::MediaFile(MediaFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_faults(std::move(other.m_faults))
{
}

MediaFile &MediaFile::operator=(MediaFile &&other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_faults = std::move(other.m_faults);
    }
    return *this;
}

int MediaFile::Create(const std::string &path)
{
    Close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_fd < 0 ? errno : 0;
}

int MediaFile::CreateUnique(std::string &pattern, int suffixLength)
{
    Close();
    m_fd = ::mkostemps(pattern.data(), suffixLength, O_CLOEXEC);
    return m_fd < 0 ? errno : 0;
}

int MediaFile::WriteAt(off_t offset, const iovec *parts, int count)
{
    if (m_fd < 0)
        return EBADF;
    if (m_faults) {
        if (const int err = m_faults->Next())
            return err;
    }
    std::vector<iovec> rest(parts, parts + count);
    size_t total = 0;
    for (const iovec &part : rest)
        total += part.iov_len;
    if (total == 0)
        return 0;
    size_t first = 0;
    while (first < rest.size()) {
        const ssize_t n = ::pwritev(m_fd, rest.data() + first,
                                    std::min<int>(int(rest.size() - first), IOV_MAX), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        offset += n;
        size_t done = size_t(n);
        while (first < rest.size() && done >= rest[first].iov_len) {
            done -= rest[first].iov_len;
            ++first;
        }
        if (first < rest.size()) {
            rest[first].iov_base = static_cast<char *>(rest[first].iov_base) + done;
            rest[first].iov_len -= done;
        }
    }
    return 0;
}

int MediaFile::WriteAt(off_t offset, const void *data, size_t size)
{
    iovec part{const_cast<void *>(data), size};
    return WriteAt(offset, &part, 1);
}

int MediaFile::ReadAt(off_t offset, void *data, size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        offset += n;
        size -= size_t(n);
    }
    return 0;
}

int MediaFile::Close()
{
    if (m_fd < 0)
        return 0;
    const int rc = ::close(std::exchange(m_fd, -1));
    return rc < 0 && errno != EINTR ? errno : 0;
}

int WriteWholeFile(const std::string &path, const void *data, size_t size,
                   const std::shared_ptr<WriteFaults> &faults)
{
    MediaFile file;
    file.SetFaults(faults);
    int err = file.Create(path);
    if (err != 0)
        return err;
    err = file.WriteAt(0, data, size);
    if (const int closeErr = file.Close(); err == 0)
        err = closeErr;
    if (err != 0)
        ::unlink(path.c_str());
    return err;
}

int MoveFileInto(const std::string &from, const std::string &to,
                 const std::shared_ptr<WriteFaults> &faults)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const auto slash = to.rfind('/');
    std::string temp =
        (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".avi-XXXXXX.part";
    MediaFile out;
    out.SetFaults(faults);
    int err = out.CreateUnique(temp, 5);
    if (err == 0) {
        std::vector<char> buffer(1 << 20);
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                err = n < 0 ? errno : 0;
                break;
            }
            if ((err = out.WriteAt(offset, buffer.data(), size_t(n))) != 0)
                break;
            offset += n;
        }
        if (const int closeErr = out.Close(); err == 0)
            err = closeErr;
        if (err == 0 && ::rename(temp.c_str(), to.c_str()) != 0)
            err = errno;
        if (err != 0)
            ::unlink(temp.c_str());
    }
    ::close(in);
    if (err == 0)
        ::unlink(from.c_str());
    return err;
}
