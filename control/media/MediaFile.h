// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/types.h>
#include <sys/uio.h>

namespace tavlin
{

struct WriteFaults;

// A file descriptor that closes itself, with the few writes the recorders need. Every call
// returns 0 or the errno of the failure; short writes are continued, EINTR is retried.
class MediaFile
{
public:
    MediaFile() = default;
    ~MediaFile();
    MediaFile(MediaFile &&other) noexcept;
    MediaFile &operator=(MediaFile &&other) noexcept;
    MediaFile(const MediaFile &) = delete;
    MediaFile &operator=(const MediaFile &) = delete;

    // Creates a new file with a unique name from `pattern` ending in "XXXXXX" + `suffix`
    // characters; the name chosen is left in `pattern`. Never follows a symbolic link.
    int CreateUnique(std::string &pattern, int suffixLength);
    // The same, and holds an exclusive advisory lock (flock) on it until closed, so that
    // crash recovery leaves the file alone while it is being written. The name is checked to
    // still be this file once the lock is held (recovery may have removed a fresh empty one).
    int CreateUniqueLocked(std::string &pattern, int suffixLength);
    // Creates `path`, which must not exist yet (a symbolic link there counts as existing).
    int CreateNew(const std::string &path);
    // Opens an existing file for reading and writing, without following a symbolic link.
    int OpenExisting(const std::string &path);
    // Takes the exclusive advisory lock without waiting: EWOULDBLOCK while someone holds it.
    int TryLock();

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    int WriteAt(off_t offset, const iovec *parts, int count);
    int WriteAt(off_t offset, const void *data, size_t size);
    int ReadAt(off_t offset, void *data, size_t size);
    int Truncate(off_t length);
    // Size in bytes, or -1.
    int64_t Size() const;
    // Flushes the file's data to the disk.
    int Sync();
    // Starts writing `length` bytes from `offset` back to the disk without waiting for it, so
    // that the flush at the end of a long file has little left to do.
    void StartWriteback(off_t offset, off_t length);
    // Closes the descriptor; a failure to close (a deferred write error) is reported.
    int Close();

    void SetFaults(std::shared_ptr<WriteFaults> faults) { m_faults = std::move(faults); }

private:
    int m_fd = -1;
    std::shared_ptr<WriteFaults> m_faults;
};

// The folder part of `path` ("." for a bare name).
std::string FolderOf(const std::string &path);
// Flushes the folder entry of `path` (after a create or rename) to the disk.
int SyncFolderOf(const std::string &path);

// Writes `size` bytes as the file `path`: to a hidden file beside it first, which then takes
// the name, so `path` never shows a half-written file and a symbolic link at `path` is
// replaced, never followed. Returns 0 or errno; nothing is left behind on failure.
int WriteWholeFile(const std::string &path, const void *data, size_t size,
                   const std::shared_ptr<WriteFaults> &faults = {});

// Copies the complete file `from` to `to` (another file system) through a hidden, locked
// ".avi-XXXXXX.copy" beside `to`, flushed before it takes the name; `from` stays. Returns 0
// or errno; the copy is removed on failure.
int CopyFileInto(const std::string &from, const std::string &to,
                 const std::shared_ptr<WriteFaults> &faults = {});

} // namespace tavlin
