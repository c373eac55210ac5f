// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/types.h>
#include <sys/uio.h>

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

    // Creates `path` anew (an existing file is replaced), mode 0644 before umask.
    int Create(const std::string &path);
    // Creates a new file with a unique name from `pattern` ending in "XXXXXX" + `suffix`
    // characters; the name chosen is left in `pattern`.
    int CreateUnique(std::string &pattern, int suffixLength);

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    int WriteAt(off_t offset, const iovec *parts, int count);
    int WriteAt(off_t offset, const void *data, size_t size);
    int ReadAt(off_t offset, void *data, size_t size);
    // Closes the descriptor; a failure to close (a deferred write error) is reported.
    int Close();

    void SetFaults(std::shared_ptr<WriteFaults> faults) { m_faults = std::move(faults); }

private:
    int m_fd = -1;
    std::shared_ptr<WriteFaults> m_faults;
};

// Writes `size` bytes to `path` in one go, created anew; on failure the partial file is
// removed. Returns 0 or errno.
int WriteWholeFile(const std::string &path, const void *data, size_t size,
                   const std::shared_ptr<WriteFaults> &faults = {});

// Gives the complete file `from` the name `to` (replacing a file of that name). Across file
// systems the data is copied to a hidden file beside `to` first, so `to` only ever names a
// complete file; `from` is removed. Returns 0 or errno.
int MoveFileInto(const std::string &from, const std::string &to,
                 const std::shared_ptr<WriteFaults> &faults = {});
