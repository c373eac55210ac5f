// SPDX-License-Identifier: MIT
#pragma once

#include "MatroskaWriter.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace tavlin
{

// Recording of an RTSP camera: its video and sound packets copied into Matroska files named as
// the AVI recordings are (folder[/prefix k]/prefix "_" stamp ".mkv"). A file is completed at a
// key frame once it holds `picturesPerFile` pictures, when recording stops and when the
// connection ends; the next starts at the next key frame.
//
// Threads: Start, Stop and the readers on the window thread; Opened, Packet and Closed on the
// RTSP worker. One lock guards it all; the disk work of a packet runs under it.
class RtspRecorder
{
public:
    struct Settings {
        QString folder;
        QString prefix;
        int picturesPerFile = 500;
    };
    // Called (on the thread that found it) with the errno of a failed file; recording stops.
    using FailureReport = std::function<void(int error)>;

    explicit RtspRecorder(FailureReport report = {});
    ~RtspRecorder();

    void Start(const Settings &settings);
    // Completes the file in progress.
    void Stop();
    bool Recording() const;
    int FilesCompleted() const;
    // The newest completed file's path ("" before the first).
    std::string LastFile() const;

    void Opened(const AVFormatContext &input, int videoStream, int audioStream);
    void Packet(const AVPacket &packet);
    void Closed();

private:
    using Lock = std::lock_guard<std::mutex>;
    void FinishLocked();
    void Fail(int error);

    FailureReport m_report;
    mutable std::mutex m_mutex;
    Settings m_settings;
    bool m_on = false;
    MatroskaWriter m_writer;
    const AVStream *m_video = nullptr; // the open connection's, between Opened and Closed
    const AVStream *m_audio = nullptr;
    int m_filesDone = 0;
    QDateTime m_lastStamp;
    std::string m_lastFile;
};

} // namespace tavlin
