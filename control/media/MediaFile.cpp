// SPDX-License-Identifier: MIT
#include "MediaFile.h"

#include "WriteFaults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlin
{

namespace
{

// mkostemps makes files 0600; recordings are made like any other new file (0644 less the
// process's umask). The umask is read where it can be without changing it.
mode_t NewFileMode()
{
    // The mode is computed once, on first use. It falls back to umask 022 when /proc cannot be
    // read. For example, a umask of 027 gives 0640.
    static const mode_t mode = [] {
        mode_t mask = 022;
        if (FILE *status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, status) != nullptr) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    mask = mode_t(value);
                    break;
                }
            }
            std::fclose(status);
        }
        return mode_t(0644 & ~mask);
    }();
    return mode;
}

} // namespace

MediaFile::~MediaFile()
{
    Close();
}

// The source is left holding -1, so its destructor closes nothing.
MediaFile::MediaFile(MediaFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_faults(std::move(other.m_faults))
{
}

MediaFile &MediaFile::operator=(MediaFile &&other) noexcept
{
    if (this != &other) {
        // The file this object held is closed before it takes over the other's descriptor.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_faults = std::move(other.m_faults);
    }
    return *this;
}

int MediaFile::CreateUnique(std::string &pattern, int suffixLength)
{
    Close();
    // mkostemps creates the file exclusively, so a name that already exists, a symbolic link
    // included, is never opened. The result of fchmod is not checked.
    m_fd = ::mkostemps(pattern.data(), suffixLength, O_CLOEXEC);
    if (m_fd < 0)
        return errno;
    ::fchmod(m_fd, NewFileMode());
    return 0;
}

int MediaFile::CreateUniqueLocked(std::string &pattern, int suffixLength)
{
    // A copy of the template is kept because each attempt overwrites pattern with the chosen name.
    const std::string templ = pattern;
    for (int attempt = 0; attempt < 8; ++attempt) {
        pattern = templ;
        if (const int err = CreateUnique(pattern, suffixLength))
            return err;
        struct stat mine {
        };
        struct stat named {
        };
        // The file is locked first, then the descriptor is compared with what the name points to
        // now. If the name was removed or replaced in between, the inode or device differs and
        // another name is tried. After 8 misses the call gives EAGAIN. lstat keeps a symbolic link
        // at the name from matching.
        if (TryLock() == 0 && ::fstat(m_fd, &mine) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
            return 0;
        Close();
    }
    return EAGAIN;
}

int MediaFile::CreateNew(const std::string &path)
{
    Close();
    // O_EXCL with O_NOFOLLOW makes an existing file or link at the path fail with EEXIST. Mode
    // 0644 is still reduced by the umask.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    return m_fd < 0 ? errno : 0;
}

int MediaFile::OpenExisting(const std::string &path)
{
    Close();
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    return m_fd < 0 ? errno : 0;
}

int MediaFile::TryLock()
{
    if (m_fd < 0)
        return EBADF;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int MediaFile::WriteAt(off_t offset, const iovec *parts, int count)
{
    if (m_fd < 0)
        return EBADF;
    // An injected fault fails the write before any byte is written.
    if (m_faults) {
        if (const int err = m_faults->Next())
            return err;
    }
    // The parts are copied because they are trimmed in place when a write is short.
    std::vector<iovec> rest(parts, parts + count);
    size_t total = 0;
    for (const iovec &part : rest)
        total += part.iov_len;
    if (total == 0)
        return 0;
    size_t first = 0;
    while (first < rest.size()) {
        // At most IOV_MAX parts go to each call.
        const ssize_t n = ::pwritev(m_fd, rest.data() + first,
                                    std::min<int>(int(rest.size() - first), IOV_MAX), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of zero bytes makes no progress; ENOSPC is reported to stop the loop.
        if (n == 0)
            return ENOSPC;
        offset += n;
        size_t done = size_t(n);
        // Fully written parts are skipped and the next one is trimmed. For example, with parts of
        // 100 and 50 bytes and n = 120, the first part is skipped and the second starts 20 bytes
        // in, with 30 bytes left.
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
        // The file ended before `size` bytes were read.
        if (n == 0)
            return EIO;
        p += n;
        offset += n;
        size -= size_t(n);
    }
    return 0;
}

int MediaFile::Truncate(off_t length)
{
    while (::ftruncate(m_fd, length) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int64_t MediaFile::Size() const
{
    struct stat st {
    };
    return ::fstat(m_fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

int MediaFile::Sync()
{
    if (m_fd < 0)
        return EBADF;
    // fdatasync flushes the data and the size needed to read it back, but not times such as mtime.
    while (::fdatasync(m_fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

void MediaFile::StartWriteback(off_t offset, off_t length)
{
    // This call does not wait, and its result is ignored; a failure shows up at Sync instead.
    if (m_fd >= 0)
        ::sync_file_range(m_fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

int MediaFile::Close()
{
    if (m_fd < 0)
        return 0;
    // m_fd is cleared before close, so a failed close is never retried. EINTR is treated as
    // closed.
    const int rc = ::close(std::exchange(m_fd, -1));
    return rc < 0 && errno != EINTR ? errno : 0;
}

std::string FolderOf(const std::string &path)
{
    // For example, "/a.mkv" gives "/", "dir/a" gives "dir", and "a" gives ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncFolderOf(const std::string &path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        // Some file systems cannot flush a folder; the entry is as safe as they make it.
        if (errno != EINTR) {
            err = errno == EINVAL || errno == EROFS ? 0 : errno;
            break;
        }
    }
    ::close(fd);
    return err;
}

int WriteWholeFile(const std::string &path, const void *data, size_t size,
                   const std::shared_ptr<WriteFaults> &faults)
{
    const std::string folder = FolderOf(path);
    // The root folder gets no second slash. The temporary file is closed but not synced before the
    // rename.
    std::string temp = (folder == "/" ? folder : folder + "/") + ".save-XXXXXX.part";
    MediaFile file;
    file.SetFaults(faults);
    int err = file.CreateUnique(temp, 5);
    if (err != 0)
        return err;
    err = file.WriteAt(0, data, size);
    // An error reported by close counts as a write failure.
    if (const int closeErr = file.Close(); err == 0)
        err = closeErr;
    // rename replaces whatever the name held, a symbolic link included, and never follows it.
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    // The temporary file is removed on any failure, including a failed rename.
    if (err != 0)
        ::unlink(temp.c_str());
    return err;
}

int CopyFileInto(const std::string &from, const std::string &to,
                 const std::shared_ptr<WriteFaults> &faults)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const std::string folder = FolderOf(to);
    // The lock on the copy is held until Close, after the rename.
    std::string temp = (folder == "/" ? folder : folder + "/") + ".avi-XXXXXX.copy";
    MediaFile out;
    out.SetFaults(faults);
    int err = out.CreateUniqueLocked(temp, 5);
    if (err == 0) {
        // The file is read in 1 MiB pieces. EINTR is retried, and a read of 0 bytes ends the copy.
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
        // The data reaches the disk before the copy takes its name, so `to` never names a copy
        // that is only partly on disk.
        if (err == 0)
            err = out.Sync();
        if (err == 0 && ::rename(temp.c_str(), to.c_str()) != 0)
            err = errno;
        if (err == 0)
            SyncFolderOf(to); // the file is complete under its name either way
        if (err != 0)
            ::unlink(temp.c_str());
        if (const int closeErr = out.Close(); err == 0)
            err = closeErr;
    }
    ::close(in);
    return err;
}

} // namespace tavlin
