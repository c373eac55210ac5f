// SPDX-License-Identifier: MIT
#include "RtspRecorder.h"

#include "FileTimeStamp.h"
#include "MediaLog.h"
#include "RecordFiles.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>

namespace tavlin
{

RtspRecorder::RtspRecorder(FailureReport report) : m_report(std::move(report)) {}

RtspRecorder::~RtspRecorder()
{
    // The file in progress is completed before the recorder goes away.
    Stop();
}

void RtspRecorder::Start(const Settings &settings)
{
    const Lock lock(m_mutex);
    // A restart first completes the current file under the old settings.
    if (m_on)
        FinishLocked();
    m_settings = settings;
    // At least one picture per file, so a zero or negative setting cannot leave the size bound
    // unusable.
    m_settings.picturesPerFile = std::max(1, settings.picturesPerFile);
    m_on = true;
    // The file count restarts, so the sub-folder numbering starts again from the main folder.
    m_filesDone = 0;
}

void RtspRecorder::Stop()
{
    const Lock lock(m_mutex);
    FinishLocked();
    m_on = false;
}

bool RtspRecorder::Recording() const
{
    const Lock lock(m_mutex);
    return m_on;
}

int RtspRecorder::FilesCompleted() const
{
    const Lock lock(m_mutex);
    return m_filesDone;
}

std::string RtspRecorder::LastFile() const
{
    const Lock lock(m_mutex);
    return m_lastFile;
}

void RtspRecorder::Opened(const AVFormatContext &input, int videoStream, int audioStream)
{
    const Lock lock(m_mutex);
    m_video = input.streams[videoStream];
    m_audio = audioStream >= 0 ? input.streams[audioStream] : nullptr;
}

void RtspRecorder::Closed()
{
    const Lock lock(m_mutex);
    FinishLocked();
    m_video = nullptr;
    m_audio = nullptr;
}

void RtspRecorder::Packet(const AVPacket &packet)
{
    const Lock lock(m_mutex);
    if (!m_on || m_video == nullptr)
        return;
    const bool keyVideo =
        packet.stream_index == m_video->index && (packet.flags & AV_PKT_FLAG_KEY) != 0;
    // Files roll over only at a key frame, so a file can exceed picturesPerFile until the next key
    // frame comes.
    if (keyVideo && m_writer.IsOpen() && m_writer.Pictures() >= m_settings.picturesPerFile)
        FinishLocked();
    // FinishLocked can fail, and Fail turns recording off.
    if (!m_on)
        return;
    if (!m_writer.IsOpen()) {
        // A file opens only on a key video frame; sound and other packets before it are dropped.
        if (!keyVideo)
            return;
        QString folder;
        // The count of completed files picks the sub-folder for the new file.
        if (!RecordFolderFor(m_settings.folder, m_settings.prefix, m_filesDone, folder)) {
            Fail(errno != 0 ? errno : EIO);
            return;
        }
        if (const int err = m_writer.Open(folder, m_settings.prefix, *m_video, m_audio)) {
            Fail(err);
            return;
        }
    }
    if (const int err = m_writer.Write(packet))
        Fail(err);
}

void RtspRecorder::FinishLocked()
{
    if (!m_writer.IsOpen())
        return;
    const QDateTime when = DistinctStampTime(QDateTime::currentDateTime(), m_lastStamp);
    std::string path;
    // The count is read before Finish, so an empty file neither advances the count nor becomes
    // LastFile.
    const bool hadPictures = m_writer.Pictures() > 0;
    if (const int err = m_writer.Finish(FileTimeStamp(when), &path)) {
        Fail(err);
        return;
    }
    if (hadPictures) {
        m_lastStamp = when;
        m_lastFile = path;
        ++m_filesDone;
    }
}

void RtspRecorder::Fail(int error)
{
    qCWarning(lcMedia) << "RTSP recording stopped, errno" << error;
    // Recording is turned off first, so later packets are ignored until Start is called again.
    m_on = false;
    // What reached the disk is kept: completed when it can be, else left for recovery.
    if (m_writer.IsOpen())
        m_writer.Finish(
            FileTimeStamp(DistinctStampTime(QDateTime::currentDateTime(), m_lastStamp)));
    // The report runs with m_mutex held, so it must not call back into this recorder.
    if (m_report)
        m_report(error);
}

} // namespace tavlin
