// SPDX-License-Identifier: MIT
#include "MatroskaRecordingReader.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace
{

// A camera's sound frame when the file does not say: AAC's.
constexpr int kDefaultSoundFrameSamples = 1024;
// Sound asked for this far past what was last decoded still goes on from there: a restart
// would make AAC's first frame silent.
constexpr qint64 kSoundContinueSamples = 4096;

// Turns FFmpeg's negative error code into readable text for the error strings the open steps
// return; the zeroed buffer keeps the text terminated.
QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The deprecated "J" formats are the plain ones with full-range samples.
AVPixelFormat plainFormat(int format, bool &fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    default:
        return AVPixelFormat(format);
    }
}

// Clamps to -1..1 before scaling, so an overshooting float cannot wrap. For example, 0.5 gives
// 16383.5, which lrint rounds to 16384, and -1.0 gives -32767, never -32768.
qint16 toSample(float value)
{
    const float scaled = std::clamp(value, -1.0F, 1.0F) * 32767.0F;
    return qint16(std::lrint(scaled));
}

// One sample of one channel of a decoded sound frame as 16 bits.
qint16 sampleAt(const AVFrame &frame, int channel, int index)
{
    // Planar formats keep each channel in its own plane, indexed by sample. Packed formats
    // interleave the channels in plane 0. For example, in packed stereo, sample 3 of channel 1
    // sits at 3 * 2 + 1 = 7.
    const int channels = frame.ch_layout.nb_channels;
    const auto format = AVSampleFormat(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const uint8_t *plane = frame.extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const qint16 *>(plane)[at];
    case AV_SAMPLE_FMT_S32:
        // Keeps only the top 16 bits of a 32-bit sample.
        return qint16(reinterpret_cast<const qint32 *>(plane)[at] >> 16);
    case AV_SAMPLE_FMT_FLT:
        return toSample(reinterpret_cast<const float *>(plane)[at]);
    case AV_SAMPLE_FMT_DBL:
        return toSample(float(reinterpret_cast<const double *>(plane)[at]));
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit is centred on 128, so 255 gives 127 << 8 = 32512 and 128 gives silence.
        return qint16((int(plane[at]) - 128) << 8);
    // Any other sample format is played as silence rather than misread.
    default:
        return 0;
    }
}

} // namespace

// Holds the FFmpeg objects behind a struct the header only declares, so users of the header need
// no FFmpeg includes. Packet and frame are allocated here and may be null; open() checks them
// before any step uses them.
struct MatroskaRecordingReader::Contexts {
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *sound = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *scaler = nullptr;
    // soundKept and soundKeptFirst hold the PCM of the last sound packet and the sample it starts
    // at. A following call that continues from there copies it instead of decoding it again.
    int nextSoundPacket = 0; // the sound decoder goes on from here
    QByteArray soundKept;    // the PCM of the last sound packet decoded
    qint64 soundKeptFirst = 0;

    ~Contexts()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }
};

MatroskaRecordingReader::MatroskaRecordingReader() : m_c(std::make_unique<Contexts>()) {}

// The sound packets were cloned by indexPackets and are owned here; the FFmpeg contexts are freed
// afterwards by Contexts' destructor.
MatroskaRecordingReader::~MatroskaRecordingReader()
{
    for (SoundPacket &p : m_soundPackets)
        av_packet_free(&p.packet);
}

std::unique_ptr<MatroskaRecordingReader> MatroskaRecordingReader::open(const QString &path,
                                                                       QString *error)
{
    // The steps run in order, each needing the one before: the file, then its decoders, then the
    // packet index. Only a failed packet or frame allocation leaves `why` empty, because every
    // other step sets it on failure.
    std::unique_ptr<MatroskaRecordingReader> reader(new MatroskaRecordingReader);
    QString why;
    if (!reader->m_c->packet || !reader->m_c->frame || !reader->openFile(path, &why) ||
        !reader->openDecoders(&why) || !reader->indexPackets(&why)) {
        if (error != nullptr)
            *error = why.isEmpty() ? QStringLiteral("out of memory") : why;
        return nullptr;
    }
    return reader;
}

bool MatroskaRecordingReader::openFile(const QString &path, QString *error)
{
    // Only the Matroska demuxer: a file named .mkv is not probed as whatever it claims to be.
    const AVInputFormat *matroska = av_find_input_format("matroska");
    const QByteArray name = QFile::encodeName(path);
    // The path goes through QFile::encodeName, so FFmpeg gets it in the local 8-bit file-name
    // encoding.
    if (const int r = avformat_open_input(&m_c->format, name.constData(), matroska, nullptr);
        r < 0) {
        *error = avError(r);
        return false;
    }
    // Fills in the streams' codec parameters, which openDecoders copies into the decoders.
    if (const int r = avformat_find_stream_info(m_c->format, nullptr); r < 0) {
        *error = avError(r);
        return false;
    }
    m_videoStream = av_find_best_stream(m_c->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // No sound stream leaves -1 here, which the rest of the reader treats as no sound.
    m_soundStream = av_find_best_stream(m_c->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_videoStream < 0) {
        *error = QStringLiteral("the recording holds no picture");
        return false;
    }
    // Discarding the other streams makes av_read_frame skip their packets, both in indexing and in
    // decoding.
    for (unsigned i = 0; i < m_c->format->nb_streams; ++i) {
        const bool used = int(i) == m_videoStream || int(i) == m_soundStream;
        m_c->format->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return true;
}

bool MatroskaRecordingReader::openDecoders(QString *error)
{
    // Returns a negative AVERROR on failure. The context may already be allocated then; it is
    // freed by the caller or by Contexts' destructor.
    const auto openOne = [](const AVStream &stream, AVCodecContext *&context) {
        const AVCodec *codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (codec == nullptr)
            return AVERROR_DECODER_NOT_FOUND;
        context = avcodec_alloc_context3(codec);
        if (context == nullptr)
            return AVERROR(ENOMEM);
        if (const int r = avcodec_parameters_to_context(context, stream.codecpar); r < 0)
            return r;
        // With the stream's time base set, best_effort_timestamp comes out in the same units as
        // m_pictures' pts, which decodeUntil matches against.
        context->pkt_timebase = stream.time_base;
        // The window thread decodes: frame threads would hold pictures back and make a step
        // back slower.
        context->thread_count = 1;
        return avcodec_open2(context, codec, nullptr);
    };
    if (const int r = openOne(*m_c->format->streams[m_videoStream], m_c->video); r < 0) {
        *error = avError(r);
        return false;
    }
    // Sound the station cannot decode leaves the pictures playable.
    if (m_soundStream >= 0 && openOne(*m_c->format->streams[m_soundStream], m_c->sound) < 0) {
        avcodec_free_context(&m_c->sound);
        m_soundStream = -1;
    }
    // A decoder that does not know its rate or channel count cannot place samples in time, because
    // the sample arithmetic divides by the rate. Sound is then dropped.
    if (m_c->sound != nullptr) {
        m_soundFormat.sampleRate = m_c->sound->sample_rate;
        m_soundFormat.channels = m_c->sound->ch_layout.nb_channels;
        if (m_soundFormat.sampleRate <= 0 || m_soundFormat.channels <= 0) {
            m_soundFormat = {};
            avcodec_free_context(&m_c->sound);
            m_soundStream = -1;
        }
    }
    return true;
}

bool MatroskaRecordingReader::indexPackets(QString *error)
{
    AVPacket *packet = m_c->packet;
    std::vector<AVPacket *> sound;
    qint64 lastDuration = 0;
    while (av_read_frame(m_c->format, packet) >= 0) {
        // Falls back to dts when pts is missing. Packets with neither are not indexed.
        const qint64 pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == m_videoStream && pts != AV_NOPTS_VALUE) {
            m_pictures.push_back({pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
            // This is the duration of the last picture packet in file order. It is used for the
            // length of the last picture.
            lastDuration = packet->duration;
        } else if (packet->stream_index == m_soundStream && pts != AV_NOPTS_VALUE) {
            // The fallback is written back so the later rescale to samples has a timestamp.
            packet->pts = pts;
            sound.push_back(av_packet_clone(packet));
        }
        av_packet_unref(packet);
    }
    // Packets arrive in decoding order, so sorting by pts gives showing order. Duplicate pts are
    // dropped so indexOfPts finds exactly one.
    std::sort(m_pictures.begin(), m_pictures.end(),
              [](const Picture &a, const Picture &b) { return a.pts < b.pts; });
    m_pictures.erase(std::unique(m_pictures.begin(), m_pictures.end(),
                                 [](const Picture &a, const Picture &b) { return a.pts == b.pts; }),
                     m_pictures.end());
    // Pictures before the first key frame cannot be decoded.
    const auto firstKey =
        std::find_if(m_pictures.begin(), m_pictures.end(), [](const Picture &p) { return p.key; });
    m_pictures.erase(m_pictures.begin(), firstKey);
    if (m_pictures.empty()) {
        for (AVPacket *p : sound)
            av_packet_free(&p);
        *error = QStringLiteral("the recording holds no picture");
        return false;
    }
    // With no duration known, the average spacing is used. For example, 101 pictures spanning pts
    // 0 to 10000 give 100.
    if (lastDuration <= 0 && m_pictures.size() > 1)
        lastDuration =
            (m_pictures.back().pts - m_pictures.front().pts) / qint64(m_pictures.size() - 1);
    m_lastPictureDurationPts = std::max<qint64>(0, lastDuration);

    if (m_c->sound != nullptr) {
        const AVRational soundTb = m_c->format->streams[m_soundStream]->time_base;
        const AVRational rate{1, m_soundFormat.sampleRate};
        // Sound is counted from the first picture. For example, with a video time base of 1/1000,
        // first pts 2000 and 8000 Hz sound, zero is 16000. A sound packet at 2010 ms then starts
        // at sample 80. Sound before the first picture gets a negative start.
        const qint64 zero = av_rescale_q(m_pictures.front().pts,
                                         m_c->format->streams[m_videoStream]->time_base, rate);
        for (AVPacket *p : sound) {
            const qint64 first = av_rescale_q(p->pts, soundTb, rate) - zero;
            const qint64 samples = p->duration > 0 ? av_rescale_q(p->duration, soundTb, rate)
                                   : m_c->sound->frame_size > 0 ? m_c->sound->frame_size
                                                                : kDefaultSoundFrameSamples;
            // The sound's length is where the latest-ending packet ends.
            m_soundSamples = std::max(m_soundSamples, first + samples);
            m_soundPackets.push_back({first, p});
        }
        // stable_sort keeps file order among packets that start at the same sample.
        std::stable_sort(m_soundPackets.begin(), m_soundPackets.end(),
                         [](const SoundPacket &a, const SoundPacket &b) {
                             return a.firstSample < b.firstSample;
                         });
    } else {
        for (AVPacket *p : sound)
            av_packet_free(&p);
    }
    return true;
}

qint64 MatroskaRecordingReader::msOf(qint64 pts) const
{
    // Callers pass pts differences from the first picture, so the result counts from the
    // recording's start.
    return av_rescale_q(pts, m_c->format->streams[m_videoStream]->time_base, AVRational{1, 1000});
}

qint64 MatroskaRecordingReader::pictureTimeMs(int index) const
{
    return msOf(m_pictures[size_t(index)].pts - m_pictures.front().pts);
}

qint64 MatroskaRecordingReader::durationMs() const
{
    // Includes the last picture's own duration, so a recording ends when its last picture stops
    // showing, not when it starts.
    return msOf(m_pictures.back().pts + m_lastPictureDurationPts - m_pictures.front().pts);
}

double MatroskaRecordingReader::frameRate() const
{
    const qint64 ms = durationMs();
    // The average rate, e.g. 250 pictures over 10000 ms give 25. A zero duration falls back to 10.
    return ms > 0 ? double(pictureCount()) * 1000.0 / double(ms) : 10.0;
}

int MatroskaRecordingReader::keyFrameBefore(int index) const
{
    // Picture 0 is always a key frame, because indexPackets erased everything before the first key
    // frame. The walk therefore ends on a key frame.
    while (index > 0 && !m_pictures[size_t(index)].key)
        --index;
    return std::max(0, index);
}

int MatroskaRecordingReader::indexOfPts(qint64 pts) const
{
    // Binary search over the sorted pts; a frame whose timestamp is missing or not indexed gives
    // -1.
    const auto it = std::lower_bound(m_pictures.begin(), m_pictures.end(), pts,
                                     [](const Picture &p, qint64 at) { return p.pts < at; });
    return it != m_pictures.end() && it->pts == pts ? int(it - m_pictures.begin()) : -1;
}

bool MatroskaRecordingReader::seekTo(int keyIndex)
{
    // Flushing drops pictures held from before the seek, and m_decodedIndex -1 marks that nothing
    // is decoded yet.
    avcodec_flush_buffers(m_c->video);
    m_drained = false;
    m_decodedIndex = -1;
    // AVSEEK_FLAG_BACKWARD lands at or before the key frame's pts, so decoding starts at that key
    // frame.
    return av_seek_frame(m_c->format, m_videoStream, m_pictures[size_t(keyIndex)].pts,
                         AVSEEK_FLAG_BACKWARD) >= 0;
}

bool MatroskaRecordingReader::decodeUntil(int index, QSize fit)
{
    AVFrame *frame = m_c->frame;
    AVPacket *packet = m_c->packet;
    for (;;) {
        // Takes pictures out of the decoder first, and reads a packet only when it asks for more
        // input.
        const int received = avcodec_receive_frame(m_c->video, frame);
        if (received == 0) {
            ++m_decodedCount;
            const int at = indexOfPts(frame->best_effort_timestamp);
            if (at >= 0)
                m_decodedIndex = at;
            // A picture the file lost leaves the one after it to show.
            if (at >= index) {
                m_lastImage = convert(*frame, fit);
                m_lastImageIndex = at;
                av_frame_unref(frame);
                // True only for the exact picture. A later one is still stored as the last image
                // under its own index.
                return at == index;
            }
            av_frame_unref(frame);
            continue;
        }
        // EAGAIN is the only answer that asks for input. Any other error, or EAGAIN after the end
        // was sent, means the picture will not come.
        if (received != AVERROR(EAGAIN) || m_drained)
            return false;
        // The next picture packet; the file's end lets the decoder give what it holds back.
        for (;;) {
            if (av_read_frame(m_c->format, packet) < 0) {
                // A null packet puts the decoder in draining mode so it hands out the pictures it
                // holds back. m_drained stops a second end from being sent.
                avcodec_send_packet(m_c->video, nullptr);
                m_drained = true;
                break;
            }
            const bool video = packet->stream_index == m_videoStream;
            // A damaged packet is passed over: the decoder picks up at the next good one.
            if (video)
                avcodec_send_packet(m_c->video, packet);
            av_packet_unref(packet);
            // Reads on until one picture packet is sent; sound packets are only released.
            if (video)
                break;
        }
    }
}

QImage MatroskaRecordingReader::image(int index, const JpegPictureDecoder &, QSize fit)
{
    if (index < 0 || index >= pictureCount())
        return {};
    // The same picture at the same size returns the kept image without decoding.
    if (index == m_lastImageIndex && fit == m_lastImageFit)
        return m_lastImage;
    m_lastImageFit = fit;
    const int key = keyFrameBefore(index);
    // Decoding on from the picture last decoded is cheaper than a seek unless a key frame lies
    // between them.
    if (m_decodedIndex < 0 || index <= m_decodedIndex || key > m_decodedIndex) {
        if (!seekTo(key))
            return {};
    }
    if (!decodeUntil(index, fit)) {
        // Lost in the decoder: no picture rather than another one.
        m_decodedIndex = -1;
        return {};
    }
    return m_lastImage;
}

QImage MatroskaRecordingReader::convert(const AVFrame &frame, QSize fit)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    // Scaled here, once, to the size it is shown at: the painter then only copies it. Never
    // larger than recorded.
    QSize size(frame.width, frame.height);
    if (fit.isValid())
        size = size.boundedTo(size.scaled(fit, Qt::KeepAspectRatio));
    // Full range comes either from the frame's colour range or from a J format that plainFormat
    // turns into its plain one.
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = plainFormat(frame.format, fullRange);
    m_c->scaler = sws_getCachedContext(m_c->scaler, frame.width, frame.height, format, size.width(),
                                       size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
    if (m_c->scaler == nullptr)
        return {};
    const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The source's range, full or limited, is converted to full-range RGB. Brightness is 0, and
    // contrast and saturation are 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(m_c->scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // RGB32 is a single plane, so only the first pointer and stride are used.
    uint8_t *planes[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(out.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the rows written; anything short of the whole height gives no picture.
    if (sws_scale(m_c->scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        size.height())
        return {};
    return out;
}

qint64 MatroskaRecordingReader::soundBytes() const
{
    // bytesPerSample covers one sample position of every channel, as appendSound's indexing
    // assumes.
    return m_c->sound != nullptr ? m_soundSamples * m_soundFormat.bytesPerSample() : 0;
}

void MatroskaRecordingReader::appendSound(const AVFrame &frame, qint64 firstSample,
                                          qint64 fromSample, QByteArray &out) const
{
    // Into `out`, which holds the samples from `fromSample` on.
    const int channels = std::min(frame.ch_layout.nb_channels, m_soundFormat.channels);
    const qint64 outSamples = out.size() / m_soundFormat.bytesPerSample();
    auto *pcm = reinterpret_cast<qint16 *>(out.data());
    for (int i = 0; i < frame.nb_samples; ++i) {
        const qint64 at = firstSample + i - fromSample;
        // Samples before `fromSample` or past the end of `out` are skipped, so a packet can
        // overlap the range on either side.
        if (at < 0 || at >= outSamples)
            continue;
        for (int c = 0; c < channels; ++c)
            pcm[at * m_soundFormat.channels + c] = sampleAt(frame, c, i);
    }
}

QByteArray MatroskaRecordingReader::sound(qint64 from, qint64 bytes)
{
    const int sampleBytes = m_soundFormat.bytesPerSample();
    if (m_c->sound == nullptr || sampleBytes <= 0)
        return {};
    // Both ends are aligned down to whole sample positions, e.g. with 4-byte stereo, from 10
    // becomes 8. The range is clipped at the sound's end.
    from = std::max<qint64>(0, from) / sampleBytes * sampleBytes;
    bytes = std::min(bytes, soundBytes() - from) / sampleBytes * sampleBytes;
    if (bytes <= 0)
        return {};
    const qint64 fromSample = from / sampleBytes;
    const qint64 toSample = fromSample + bytes / sampleBytes;
    // Silence where the camera sent no sound.
    QByteArray out(int(bytes), '\0');

    Contexts &c = *m_c;
    const qint64 keptEnd = c.soundKeptFirst + c.soundKept.size() / sampleBytes;
    // The kept packet is reused only if the range starts inside it or at most
    // kSoundContinueSamples past it.
    if (fromSample < c.soundKeptFirst || fromSample > keptEnd + kSoundContinueSamples) {
        const auto after =
            std::upper_bound(m_soundPackets.begin(), m_soundPackets.end(), fromSample,
                             [](qint64 at, const SoundPacket &p) { return at < p.firstSample; });
        // upper_bound minus one gives the last packet starting at or before fromSample. For
        // example, with starts 0, 1024 and 2048, sample 1500 gives index 1. Flushing keeps the
        // decoder from carrying over state from elsewhere.
        c.nextSoundPacket = std::max(0, int(after - m_soundPackets.begin()) - 1);
        c.soundKept.clear();
        c.soundKeptFirst = 0;
        avcodec_flush_buffers(c.sound);
    } else {
        // What the last packet decoded holds of the range.
        const qint64 low = std::max(fromSample, c.soundKeptFirst);
        const qint64 high = std::min(toSample, keptEnd);
        if (high > low)
            std::memcpy(out.data() + (low - fromSample) * sampleBytes,
                        c.soundKept.constData() + (low - c.soundKeptFirst) * sampleBytes,
                        size_t((high - low) * sampleBytes));
    }
    // Decodes every packet that starts before the range ends. Ranges the packets leave uncovered
    // stay silent.
    while (c.nextSoundPacket < int(m_soundPackets.size()) &&
           m_soundPackets[size_t(c.nextSoundPacket)].firstSample < toSample) {
        const SoundPacket &p = m_soundPackets[size_t(c.nextSoundPacket++)];
        // A packet the decoder refuses is skipped; its samples stay silent.
        if (avcodec_send_packet(c.sound, p.packet) < 0)
            continue;
        qint64 first = p.firstSample;
        QByteArray kept;
        while (avcodec_receive_frame(c.sound, c.frame) == 0) {
            appendSound(*c.frame, first, fromSample, out);
            // Each frame is written both into the range and, at full length, into `kept` for the
            // next call.
            QByteArray piece(c.frame->nb_samples * sampleBytes, '\0');
            appendSound(*c.frame, 0, 0, piece);
            kept.append(piece);
            first += c.frame->nb_samples;
            av_frame_unref(c.frame);
        }
        // Only the last packet decoded is kept, with its first sample.
        c.soundKept = kept;
        c.soundKeptFirst = p.firstSample;
    }
    return out;
}
