// SPDX-License-Identifier: MIT
#pragma once

#include "MediaFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace tavlin
{

// Writes an RTSP camera's packets, as they came (no re-encoding), into one Matroska file.
// Crash-safe like the AVI writer: the file grows as a hidden, locked ".mkv-XXXXXX.part" in its
// folder, with the recording's prefix in ".mkv-XXXXXX.part.aux" beside it, and takes its name
// only once complete and flushed; MatroskaRecovery makes a playable file of what a crash left.
//
// Not thread-safe: one writer per recording, used by one thread at a time.
class MatroskaWriter
{
public:
    MatroskaWriter();
    ~MatroskaWriter(); // an unfinished file is finished
    MatroskaWriter(const MatroskaWriter &) = delete;
    MatroskaWriter &operator=(const MatroskaWriter &) = delete;

    // Starts a partial file in `folder` for the streams `video` (and `audio` when not null) of
    // an open input. 0 or the errno of the failure.
    int Open(const QString &folder, const QString &prefix, const AVStream &video,
             const AVStream *audio);
    bool IsOpen() const { return m_output != nullptr; }
    // Writes a packet of the input's video or audio stream (indexes as given to Open). The
    // file starts at a key frame: packets before the first are dropped. 0 or an errno.
    int Write(const AVPacket &packet);
    // Video packets written.
    int Pictures() const { return m_pictures; }
    // Completes the file as folder/prefix "_" stamp ".mkv" (a file without pictures is removed).
    // `finalPath` gets the name. 0 or an errno; the partial file stays for recovery on failure.
    int Finish(const QString &stamp, std::string *finalPath = nullptr);
    // Drops the file in progress (nothing is kept).
    void Abandon();

    // The partial file in progress ("" when none).
    const std::string &PartPath() const { return m_partPath; }

private:
    static int WritePacket(void *self, uint8_t *data, int size);
    static int64_t Seek(void *self, int64_t offset, int whence);
    void Release();

    MediaFile m_file;
    std::string m_partPath;
    std::string m_folder;
    QString m_prefix;
    AVFormatContext *m_output = nullptr;
    AVIOContext *m_io = nullptr;
    int m_inVideo = -1;
    int m_inAudio = -1;
    int m_videoTimeBaseNum = 1, m_videoTimeBaseDen = 90000;
    int m_audioTimeBaseNum = 1, m_audioTimeBaseDen = 8000;
    int64_t m_startUs = INT64_MIN; // the first key frame's time, the file's zero
    int64_t m_position = 0;
    int64_t m_size = 0;
    int m_ioError = 0;
    int m_pictures = 0;
};

} // namespace tavlin
