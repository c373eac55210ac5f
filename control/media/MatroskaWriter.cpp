// SPDX-License-Identifier: MIT
#include "MatroskaWriter.h"

#include "FileTimeStamp.h"
#include "MediaLog.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tavlin
{
namespace
{

// Size of the buffer libav fills before each call to WritePacket; the muxer's output reaches the
// file in pieces of at most this many bytes.
constexpr int kIoBufferBytes = 64 * 1024;

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// libav returns negated errno values for system errors; anything else, such as its tagged codes,
// becomes EIO. For example, AVERROR(ENOSPC) gives ENOSPC back, while AVERROR_EOF gives EIO.
int ErrnoOf(int averror)
{
    return averror < 0 && averror > -4096 ? -averror : EIO;
}

} // namespace

MatroskaWriter::MatroskaWriter() = default;

// An open recording is completed under the current time stamp; if that fails, the partial file and
// its aux stay on disk for recovery.
MatroskaWriter::~MatroskaWriter()
{
    if (IsOpen() && Finish(FileTimeStamp()) != 0)
        Release();
}

// Write callback of the I/O context. It writes at m_position rather than appending, so the muxer
// can seek back and patch earlier bytes. m_size is the highest offset written so far. The real
// errno is kept in m_ioError, so callers report it rather than what libav turns it into.
int MatroskaWriter::WritePacket(void *self, uint8_t *data, int size)
{
    auto *w = static_cast<MatroskaWriter *>(self);
    if (const int err = w->m_file.WriteAt(off_t(w->m_position), data, size_t(size))) {
        w->m_ioError = err;
        return AVERROR(err);
    }
    w->m_position += size;
    w->m_size = std::max(w->m_size, w->m_position);
    return size;
}

// AVSEEK_FORCE is only a hint and is masked off. AVSEEK_SIZE reports the size without moving. For
// example, with m_size 1000, SEEK_END with offset -10 gives position 990.
int64_t MatroskaWriter::Seek(void *self, int64_t offset, int whence)
{
    auto *w = static_cast<MatroskaWriter *>(self);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return w->m_size;
    case SEEK_SET:
        w->m_position = offset;
        break;
    case SEEK_CUR:
        w->m_position += offset;
        break;
    case SEEK_END:
        w->m_position = w->m_size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return w->m_position;
}

// Any earlier recording is dropped first. The pattern's 5-character suffix ".part" stays fixed
// while XXXXXX is replaced. The lock taken here keeps recovery away from the file while it grows.
int MatroskaWriter::Open(const QString &folder, const QString &prefix, const AVStream &video,
                         const AVStream *audio)
{
    Abandon();
    m_folder = Native(folder);
    m_prefix = prefix;
    std::string pattern = m_folder + "/.mkv-XXXXXX.part";
    if (const int err = m_file.CreateUniqueLocked(pattern, 5))
        return err;
    m_partPath = pattern;
    // The aux file holding the prefix is written before any media data, so recovery can always
    // find the prefix for the partial file.
    const QByteArray prefixBytes = prefix.toUtf8();
    if (const int err = WriteWholeFile(m_partPath + ".aux", prefixBytes.constData(),
                                       size_t(prefixBytes.size()))) {
        Abandon();
        return err;
    }

    if (avformat_alloc_output_context2(&m_output, nullptr, "matroska", nullptr) < 0) {
        Abandon();
        return ENOMEM;
    }
    // The I/O context gets this object as its opaque pointer, so the writer must stay at one
    // address while open. If the buffer was allocated but the context was not, the buffer is freed
    // here.
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    m_io = buffer == nullptr
               ? nullptr
               : avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr,
                                    &MatroskaWriter::WritePacket, &MatroskaWriter::Seek);
    if (m_io == nullptr) {
        av_free(buffer);
        Abandon();
        return ENOMEM;
    }
    m_output->pb = m_io;
    auto addStream = [this](const AVStream &in) {
        AVStream *out = avformat_new_stream(m_output, nullptr);
        if (out == nullptr || avcodec_parameters_copy(out->codecpar, in.codecpar) < 0)
            return false;
        // A codec tag from the input container may not be valid in Matroska; 0 lets the muxer
        // choose its own.
        out->codecpar->codec_tag = 0;
        out->time_base = in.time_base;
        return true;
    };
    m_inVideo = video.index;
    m_videoTimeBaseNum = video.time_base.num;
    m_videoTimeBaseDen = video.time_base.den;
    bool ok = addStream(video);
    if (ok && audio != nullptr) {
        m_inAudio = audio->index;
        m_audioTimeBaseNum = audio->time_base.num;
        m_audioTimeBaseDen = audio->time_base.den;
        ok = addStream(*audio);
    }
    AVDictionary *options = nullptr;
    // Clusters of at most a second reach the disk as they close: a crash loses that much.
    av_dict_set(&options, "cluster_time_limit", "1000", 0);
    av_dict_set(&m_output->metadata, "title", prefixBytes.constData(), 0);
    // The header may fail through WritePacket. In that case the errno recorded there is returned,
    // rather than libav's code.
    const int header = ok ? avformat_write_header(m_output, &options) : AVERROR(ENOMEM);
    av_dict_free(&options);
    if (header < 0) {
        const int err = m_ioError != 0 ? m_ioError : ErrnoOf(header);
        Abandon();
        return err;
    }
    avio_flush(m_io);
    m_startUs = INT64_MIN;
    m_pictures = 0;
    // A write error from the header flush surfaces here, even though the header itself succeeded.
    return m_ioError;
}

int MatroskaWriter::Write(const AVPacket &packet)
{
    if (!IsOpen())
        return EBADF;
    const bool isVideo = packet.stream_index == m_inVideo;
    const bool isAudio = m_inAudio >= 0 && packet.stream_index == m_inAudio;
    if (!isVideo && !isAudio)
        return 0;
    const AVRational inBase = isVideo ? AVRational{m_videoTimeBaseNum, m_videoTimeBaseDen}
                                      : AVRational{m_audioTimeBaseNum, m_audioTimeBaseDen};
    // pts is preferred and dts is used when pts is missing; a packet with neither cannot be placed
    // in time and is skipped.
    const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE)
        return 0;
    const int64_t us = av_rescale_q(stamp, inBase, AV_TIME_BASE_Q);
    // Until the first video key frame arrives, every packet, including audio, is dropped; that
    // frame's time becomes zero in the file.
    if (m_startUs == INT64_MIN) {
        if (!isVideo || (packet.flags & AV_PKT_FLAG_KEY) == 0)
            return 0;
        m_startUs = us;
    }
    AVPacket *copy = av_packet_clone(&packet);
    if (copy == nullptr)
        return ENOMEM;
    AVStream *out = m_output->streams[isVideo ? 0 : 1];
    // The start is converted into each stream's own time base. For example, with video at 1/90000
    // and a first key pts of 900000, startIn is 900000, and a later pts of 903600 becomes 3600 (40
    // ms in a millisecond base). With audio at 1/8000, a pts of 79840 becomes -160.
    const int64_t startIn = av_rescale_q(m_startUs, AV_TIME_BASE_Q, inBase);
    copy->stream_index = out->index;
    copy->pts = packet.pts != AV_NOPTS_VALUE ? packet.pts - startIn : AV_NOPTS_VALUE;
    copy->dts = packet.dts != AV_NOPTS_VALUE ? packet.dts - startIn : AV_NOPTS_VALUE;
    if (copy->dts != AV_NOPTS_VALUE && copy->dts < 0)
        copy->dts = 0; // sound that started just before the key frame
    // pts is raised to dts when it falls below it, for example after dts was clamped to 0.
    if (copy->pts != AV_NOPTS_VALUE && copy->pts < copy->dts)
        copy->pts = copy->dts;
    av_packet_rescale_ts(copy, inBase, out->time_base);
    // Byte offsets in the input are meaningless in the new file.
    copy->pos = -1;
    // av_write_frame does not interleave, so packets go out in the order they arrive.
    const int written = av_write_frame(m_output, copy);
    av_packet_free(&copy);
    if (written < 0)
        return m_ioError != 0 ? m_ioError : ErrnoOf(written);
    if (isVideo)
        ++m_pictures;
    // The muxer hands over whole clusters; each reaches the file as it closes.
    avio_flush(m_io);
    return m_ioError;
}

int MatroskaWriter::Finish(const QString &stamp, std::string *finalPath)
{
    if (!IsOpen())
        return EBADF;
    // A recording that never reached a key frame is removed, not kept, and counts as success.
    if (m_pictures == 0) {
        Abandon();
        return 0;
    }
    // The trailer writes the index and patches the length through Seek. The data is then flushed
    // and synced before the file gets its name.
    int err = av_write_trailer(m_output) < 0 ? (m_ioError != 0 ? m_ioError : EIO) : 0;
    if (err == 0) {
        avio_flush(m_io);
        err = m_ioError;
    }
    if (err == 0)
        err = m_file.Sync();
    if (err != 0) {
        // Left for recovery.
        qCWarning(lcMedia) << "Matroska file could not be completed, errno" << err;
        // Only the libav state is freed here. Closing drops the lock so recovery can take the
        // file, and clearing m_partPath keeps a later Abandon from deleting it.
        Release();
        m_file.Close();
        m_partPath.clear();
        return err;
    }
    const QString name = m_prefix + QLatin1Char('_') +
                         (stamp.isEmpty() ? QStringLiteral("0") : stamp) + QStringLiteral(".mkv");
    const std::string target = m_folder + "/" + Native(name);
    // The final name never replaces a file already there.
    if (::link(m_partPath.c_str(), target.c_str()) != 0) {
        err = errno;
        Release();
        m_file.Close();
        m_partPath.clear();
        return err;
    }
    ::unlink(m_partPath.c_str());
    ::unlink((m_partPath + ".aux").c_str());
    // This makes both the new name and the removal of the part and aux entries durable.
    SyncFolderOf(target);
    if (finalPath != nullptr)
        *finalPath = target;
    Release();
    m_file.Close();
    m_partPath.clear();
    return 0;
}

// Release comes first so nothing writes into the file after it is unlinked.
void MatroskaWriter::Abandon()
{
    Release();
    if (!m_partPath.empty()) {
        ::unlink(m_partPath.c_str());
        ::unlink((m_partPath + ".aux").c_str());
        m_partPath.clear();
    }
    m_file.Close();
}

void MatroskaWriter::Release()
{
    if (m_io != nullptr) {
        // The buffer is freed through the context's pointer, because libav may have replaced the
        // buffer it was given.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_output != nullptr) {
        // pb points to the I/O context, which was just freed.
        m_output->pb = nullptr;
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    m_inVideo = -1;
    m_inAudio = -1;
    // These are reset so the next Open starts writing at offset 0 with no stale error.
    m_position = 0;
    m_size = 0;
    m_ioError = 0;
}

} // namespace tavlin
