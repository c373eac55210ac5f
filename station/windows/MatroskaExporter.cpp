// SPDX-License-Identifier: MIT
#include "MatroskaExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{

// A time base of one millisecond; the export's stream times and every time computed below are in
// this unit.
constexpr AVRational kMs{1, 1000};

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

bool isMatroska(const QString &path)
{
    // Only the suffix decides, in any case, so "clip.MKV" passes; the content is checked when
    // FFmpeg opens the file.
    return QFileInfo(path).suffix().compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0;
}

struct InputCloser {
    // avformat_close_input frees the context and everything it opened; it nulls only this local
    // copy of the pointer.
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// One recording opened for copying: its picture stream and its sound stream (-1: none).
struct Source {
    Input input;
    int video = -1;
    int sound = -1;
};

// Forces the Matroska demuxer and reads the stream info. avformat_open_input frees its own context
// on failure, so source.input takes ownership only on success. A later failure leaves the context
// there, to be closed with the Source.
bool openSource(const QString &path, Source &source, QString &error)
{
    AVFormatContext *c = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int r = avformat_open_input(&c, name.constData(), av_find_input_format("matroska"), nullptr);
    if (r >= 0) {
        source.input.reset(c);
        r = avformat_find_stream_info(c, nullptr);
    }
    if (r < 0) {
        error = path + QStringLiteral(": ") + avError(r);
        return false;
    }
    // av_find_best_stream returns a negative code when no stream of that kind exists, which is why
    // only the sign is tested afterwards.
    source.video = av_find_best_stream(c, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    source.sound = av_find_best_stream(c, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (source.video < 0) {
        error = path + QStringLiteral(": the recording holds no picture");
        return false;
    }
    return true;
}

// Packets are copied without re-encoding, so two streams can share one export only when codec,
// picture size, sample rate, channel count and extradata bytes all agree.
bool sameCoding(const AVCodecParameters &a, const AVCodecParameters &b)
{
    if (a.codec_id != b.codec_id || a.width != b.width || a.height != b.height ||
        a.sample_rate != b.sample_rate || a.ch_layout.nb_channels != b.ch_layout.nb_channels ||
        a.extradata_size != b.extradata_size)
        return false;
    return a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, a.extradata_size) == 0;
}

// The export being written: a hidden file beside the one asked for, named only when complete.
class Output
{
public:
    // A context still held here means open failed or finish stopped early. The partial file is
    // removed, so a failed export leaves no .part file.
    ~Output()
    {
        if (m_context != nullptr) {
            if (m_opened)
                avio_closep(&m_context->pb);
            avformat_free_context(m_context);
            QFile::remove(m_partPath);
        }
    }

    bool open(const QString &path, const Source &first, QString &error)
    {
        const QFileInfo target(path);
        m_path = path;
        // For /x/clip.mkv the part file is /x/.clip.mkv.part, in the same folder as the target so
        // that the final rename happens within one file system.
        m_partPath = target.dir().filePath(QStringLiteral(".") + target.fileName() +
                                           QStringLiteral(".part"));
        const QByteArray part = QFile::encodeName(m_partPath);
        int r = avformat_alloc_output_context2(&m_context, nullptr, "matroska", part.constData());
        if (r < 0)
            return fail(r, error);
        // The first recording's picture stream becomes output stream 0 and its sound, if it has
        // any, stream 1. write() and copyRecording rely on these indexes, and later recordings
        // cannot add a sound stream.
        for (const int in : {first.video, first.sound}) {
            if (in < 0)
                continue;
            AVStream *stream = avformat_new_stream(m_context, nullptr);
            if (stream == nullptr)
                return fail(AVERROR(ENOMEM), error);
            r = avcodec_parameters_copy(stream->codecpar, first.input->streams[in]->codecpar);
            if (r < 0)
                return fail(r, error);
            // A zero tag lets the muxer choose its own codec identifier instead of carrying over
            // the source's.
            stream->codecpar->codec_tag = 0;
            stream->time_base = kMs;
        }
        m_hasSound = first.sound >= 0;
        r = avio_open(&m_context->pb, part.constData(), AVIO_FLAG_WRITE);
        if (r < 0)
            return fail(r, error);
        // This is set before the header is written, so the destructor also closes the file when
        // writing the header fails.
        m_opened = true;
        r = avformat_write_header(m_context, nullptr);
        return r >= 0 || fail(r, error);
    }

    // The parameters a recording's stream must match to join: the export's own.
    const AVCodecParameters *video() const { return m_context->streams[0]->codecpar; }
    const AVCodecParameters *sound() const
    {
        // Returns nullptr when the export has no sound stream; copyRecording then skips every
        // sound packet.
        return m_hasSound ? m_context->streams[1]->codecpar : nullptr;
    }

    // `packet` in milliseconds of the export; false when it cannot be written.
    bool write(AVPacket *packet, int stream, QString &error)
    {
        packet->stream_index = stream;
        packet->pos = -1;
        // Matroska keeps only the times pictures are shown, and its reader guesses the decode
        // times: they are made afresh from the show times. Sound must not go back in time
        // where two recordings join.
        if (stream == 0) {
            packet->dts = decodeTime(packet->pts, packet->duration);
        } else {
            packet->dts = packet->pts;
            // A sound packet at or before the last one written is dropped and reported as success.
            // For example, if the previous recording's sound reaches 5000 ms and the next
            // recording's first sound maps to 4980 ms, that packet is skipped.
            if (m_lastSoundPts != AV_NOPTS_VALUE && packet->pts <= m_lastSoundPts) {
                av_packet_unref(packet);
                return true;
            }
            m_lastSoundPts = packet->pts;
        }
        // The export's end is the latest show time plus its duration, with a negative duration
        // counting as zero. copyRecording places the next recording from here.
        m_endMs = std::max(m_endMs, packet->pts + std::max<qint64>(packet->duration, 0));
        const int r = av_interleaved_write_frame(m_context, packet);
        return r >= 0 || fail(r, error);
    }
    qint64 endMs() const { return m_endMs; }

    bool finish(QString &error)
    {
        // Runs the trailer, then closes the file, then frees the context. m_context is cleared
        // only after all three succeed, so any earlier failure leaves the destructor to remove the
        // part file.
        int r = av_write_trailer(m_context);
        if (r < 0)
            return fail(r, error);
        r = avio_closep(&m_context->pb);
        m_opened = false;
        if (r < 0)
            return fail(r, error);
        avformat_free_context(m_context);
        m_context = nullptr;
        // The name asked for (the dialog asked before replacing a file) only once complete.
        if (std::rename(QFile::encodeName(m_partPath).constData(),
                        QFile::encodeName(m_path).constData()) != 0) {
            error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
            // After a failed rename the complete part file is removed, and the error carries the C
            // library's text for errno.
            QFile::remove(m_partPath);
            return false;
        }
        return true;
    }

private:
    // The decode time of a picture shown at `pts`, as FFmpeg's muxers work it out: the
    // smallest of the last (reorder delay + 1) show times, the first ones made up before the
    // file's start.
    qint64 decodeTime(qint64 pts, qint64 durationMs)
    {
        // The reorder delay is clamped to 0..16, which is the buffer's 17 slots minus the newest.
        // With delay 0 the loop does nothing and the show time comes back unchanged.
        const int delay = std::clamp(m_context->streams[0]->codecpar->video_delay, 0,
                                     int(m_ptsBuffer.size()) - 1);
        // Only slot 0 starts as AV_NOPTS_VALUE, so this holds for the first picture alone.
        // Example: delay 2, first pts 0 and duration 40 put (1 - 3) * 40 = -80 in slot 1 and -40
        // in slot 2.
        if (m_ptsBuffer.front() == AV_NOPTS_VALUE) {
            for (int i = 1; i <= delay; ++i)
                m_ptsBuffer[size_t(i)] = pts + (i - delay - 1) * std::max<qint64>(1, durationMs);
        }
        // The newest show time overwrites slot 0, the value returned last time, and bubbles past
        // larger ones. [0, -80, -40] becomes [-80, -40, 0] and -80 is returned. A next pts of 120
        // then gives [-40, 0, 120] and returns -40.
        m_ptsBuffer[0] = pts;
        for (int i = 0; i < delay && m_ptsBuffer[size_t(i)] > m_ptsBuffer[size_t(i) + 1]; ++i)
            std::swap(m_ptsBuffer[size_t(i)], m_ptsBuffer[size_t(i) + 1]);
        return m_ptsBuffer[0];
    }

    bool fail(int code, QString &error)
    {
        error = m_path + QStringLiteral(": ") + avError(code);
        return false;
    }

    QString m_path;
    QString m_partPath;
    AVFormatContext *m_context = nullptr;
    bool m_opened = false;
    bool m_hasSound = false;
    qint64 m_lastSoundPts = AV_NOPTS_VALUE;
    // Brace initialisation sets element 0 to AV_NOPTS_VALUE and the other sixteen elements to
    // zero.
    std::array<qint64, 17> m_ptsBuffer{AV_NOPTS_VALUE};
    qint64 m_endMs = 0;
};

struct Copy {
    Output output;
    int pictures = 0;
    bool started = false;
};

// Copies the packets of one recording from the key frame at or before `from` (in wall-clock
// milliseconds) to the last picture decoded by `to`, after what the export holds.
bool copyRecording(Source &source, qint64 spanStartMs, qint64 from, qint64 to, Copy &copy,
                   const std::function<bool()> &cancelled, QString &error)
{
    AVFormatContext *in = source.input.get();
    const AVStream *video = in->streams[source.video];
    // Sound is copied only when this recording has it, the export has a sound stream and both
    // codings match; otherwise its sound packets are skipped.
    const bool withSound = source.sound >= 0 && copy.output.sound() != nullptr &&
                           sameCoding(*in->streams[source.sound]->codecpar, *copy.output.sound());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet) {
        error = QStringLiteral("out of memory");
        return false;
    }
    // The recording's zero: its first picture.
    qint64 firstPts = AV_NOPTS_VALUE;
    // Reads forward to the first picture packet that has a show time and discards everything on
    // the way; the seek below moves back again.
    while (av_read_frame(in, packet.get()) >= 0) {
        const bool isVideo = packet->stream_index == source.video;
        const qint64 pts = packet->pts;
        av_packet_unref(packet.get());
        if (isVideo && pts != AV_NOPTS_VALUE) {
            firstPts = pts;
            break;
        }
    }
    // A recording with no timed picture adds nothing, and that is not an error.
    if (firstPts == AV_NOPTS_VALUE)
        return true;
    // Maps a time of any stream to wall-clock milliseconds, counting from the first picture. With
    // span start S and firstPts at 0, a packet 2.5 s into the stream maps to S + 2500.
    const auto wallMs = [&](qint64 ts, const AVStream *stream) {
        return spanStartMs + av_rescale_q(ts, stream->time_base, kMs) -
               av_rescale_q(firstPts, video->time_base, kMs);
    };
    // Converts the position of `from` within this recording to picture time-base units; a `from`
    // before the span start clamps to the first picture. The seek lands on the key frame at or
    // before that point, and if it fails, reading restarts at the first picture.
    const qint64 seekTo =
        av_rescale_q(std::max<qint64>(0, from - spanStartMs), kMs, video->time_base) + firstPts;
    if (av_seek_frame(in, source.video, seekTo, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(in, source.video, firstPts, AVSEEK_FLAG_BACKWARD);

    // The length of one picture from the average frame rate: 25 fps gives 40 ms, and an unknown
    // rate gives 0.
    const qint64 pictureMs = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0
                                 ? av_rescale_q(1, av_inv_q(video->avg_frame_rate), kMs)
                                 : 0;
    qint64 baseWallMs = AV_NOPTS_VALUE; // the wall time placed at `offsetMs` in the export
    // The first recording starts the export at 0; each later one continues where the export has
    // reached.
    const qint64 offsetMs = copy.started ? copy.output.endMs() : 0;
    while (av_read_frame(in, packet.get()) >= 0) {
        // Checked once per packet. Returning false with the error left empty lets exportRange tell
        // a cancel apart from a failure.
        if (cancelled && cancelled()) {
            av_packet_unref(packet.get());
            return false;
        }
        const int index = packet->stream_index;
        const bool isVideo = index == source.video;
        if ((!isVideo && (index != source.sound || !withSound)) || packet->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream *stream = in->streams[index];
        // The first picture key frame fixes baseWallMs, so the export can start up to one
        // key-frame interval before `from`.
        if (baseWallMs == AV_NOPTS_VALUE) {
            // Nothing before the first key frame can be decoded.
            if (!isVideo || (packet->flags & AV_PKT_FLAG_KEY) == 0) {
                av_packet_unref(packet.get());
                continue;
            }
            baseWallMs = wallMs(packet->pts, stream);
        }
        // Taken in decoding order up to the first picture decoded after the end, so every
        // picture copied has those it is predicted from.
        const qint64 orderMs =
            wallMs(packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts, stream);
        // The first picture decoded after `to` ends this recording. Sound past `to` is skipped,
        // but reading continues until that picture arrives. Sound earlier than the base would get
        // a negative time and is dropped.
        if (orderMs > to || (!isVideo && wallMs(packet->pts, stream) < baseWallMs)) {
            av_packet_unref(packet.get());
            if (isVideo)
                break;
            continue;
        }
        // Rebases the packet onto the export's timeline. With the base at 10:00:02.000 and
        // offsetMs 60000, a packet at 10:00:02.040 is written at 60040.
        packet->pts = wallMs(packet->pts, stream) - baseWallMs + offsetMs;
        // Decode times are dropped here because Output::write rebuilds them from the show times.
        packet->dts = AV_NOPTS_VALUE;
        // The join after this recording goes one picture past its last.
        packet->duration = packet->duration > 0
                               ? av_rescale_q(packet->duration, stream->time_base, kMs)
                           : isVideo && pictureMs > 0 ? pictureMs
                                                      : 0;
        if (!copy.output.write(packet.get(), isVideo ? 0 : 1, error))
            return false;
        if (isVideo)
            ++copy.pictures;
        copy.started = true;
    }
    return true;
}

} // namespace

namespace MatroskaExporter
{

RecordingExporter::Result exportRange(const RecordingSpans &spans, const QDateTime &from,
                                      const QDateTime &to, const QString &path,
                                      const std::function<bool()> &cancelled)
{
    RecordingExporter::Result result;
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    Copy copy;
    bool opened = false;
    QString readError;
    // Spans are taken in the order given, and the loop stops at the first one that starts after
    // `to`; spans that end before `from` are passed over.
    for (const RecordingSpan &span : spans) {
        const qint64 startMs = span.start.toMSecsSinceEpoch();
        if (startMs > toMs)
            break;
        if (span.end.toMSecsSinceEpoch() < fromMs)
            continue;
        // Files that do not end in .mkv are counted as left out. Files that fail to open are not
        // counted, but the latest such error is kept for the message below.
        if (!isMatroska(span.path)) {
            ++result.recordingsLeftOut;
            continue;
        }
        Source source;
        if (!openSource(span.path, source, readError))
            continue;
        const AVCodecParameters &coding = *source.input->streams[source.video]->codecpar;
        // The first recording that opens sets the export's coding and whether it has sound. A
        // later recording whose picture coding differs is counted as left out.
        if (!opened) {
            if (!copy.output.open(path, source, result.error))
                return result;
            opened = true;
        } else if (!sameCoding(coding, *copy.output.video())) {
            ++result.recordingsLeftOut;
            continue;
        }
        if (!copyRecording(source, startMs, fromMs, toMs, copy, cancelled, result.error)) {
            // A cancel returns ok false with an empty error. Leaving here destroys copy, and its
            // Output removes the part file.
            if (cancelled && cancelled())
                result.error.clear();
            return result;
        }
    }
    if (copy.pictures == 0) {
        // When nothing was copied, the last open error is reported if there was one, otherwise
        // that the range held no recording.
        result.error = readError.isEmpty()
                           ? QStringLiteral("nothing was recorded between the two times")
                           : readError;
        return result;
    }
    if (!copy.output.finish(result.error))
        return result;
    result.ok = true;
    result.pictures = copy.pictures;
    return result;
}

} // namespace MatroskaExporter
