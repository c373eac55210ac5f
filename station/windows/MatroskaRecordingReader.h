// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingReader.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Reads a stream camera's Matroska recording (H.264 or H.265 pictures, AAC or G.711 sound, as
// the camera sent them) with FFmpeg's libraries: the pictures are decoded here to the player's
// picture format, the sound to 16-bit PCM.
//
// Opening walks the file's packets once to place every picture in time (a stream camera's
// pictures need not come at an even rate) and keeps the sound's packets, which are small; the
// pictures are read again from the file when they are shown. A picture is decoded from the key
// frame before it unless the pictures before it were just decoded, so playing on costs one
// decode a picture and a step back costs the pictures since the key frame.
class MatroskaRecordingReader final : public RecordingReader
{
public:
    static std::unique_ptr<MatroskaRecordingReader> open(const QString &path, QString *error);
    ~MatroskaRecordingReader() override;

    int pictureCount() const override { return int(m_pictures.size()); }
    qint64 pictureTimeMs(int index) const override;
    qint64 durationMs() const override;
    double frameRate() const override;
    // Not JPEG: the pictures are decoded by image().
    QByteArray picture(int) override { return {}; }
    QImage image(int index, const JpegPictureDecoder &jpeg, QSize fit = {}) override;

    SoundFormat soundFormat() const override { return m_soundFormat; }
    qint64 soundBytes() const override;
    QByteArray sound(qint64 from, qint64 bytes) override;

    // The key frame at or before picture `index`.
    int keyFrameBefore(int index) const;
    // Pictures decoded since the reader was opened: what a step back or a seek costs.
    qint64 picturesDecoded() const { return m_decodedCount; }

private:
    struct Picture {
        qint64 pts = 0; // in the video stream's time base
        bool key = false;
    };
    struct SoundPacket {
        qint64 firstSample = 0; // from the first picture, at the sound's rate
        AVPacket *packet = nullptr;
    };
    struct Contexts;

    MatroskaRecordingReader();
    bool openFile(const QString &path, QString *error);
    bool openDecoders(QString *error);
    bool indexPackets(QString *error);
    int indexOfPts(qint64 pts) const;
    bool seekTo(int keyIndex);
    // Decodes on until picture `index` comes out; false when it does not.
    bool decodeUntil(int index, QSize fit);
    QImage convert(const AVFrame &frame, QSize fit);
    void appendSound(const AVFrame &frame, qint64 firstSample, qint64 fromSample,
                     QByteArray &out) const;
    qint64 msOf(qint64 pts) const;

    std::unique_ptr<Contexts> m_c;
    int m_videoStream = -1;
    int m_soundStream = -1;
    std::vector<Picture> m_pictures; // in showing order
    std::vector<SoundPacket> m_soundPackets;
    qint64 m_soundSamples = 0;
    SoundFormat m_soundFormat;
    qint64 m_lastPictureDurationPts = 0;

    int m_decodedIndex = -1; // the picture the decoder last gave; -1: it must seek first
    bool m_drained = false;  // the file's end was sent to the decoder
    QImage m_lastImage;
    int m_lastImageIndex = -1;
    QSize m_lastImageFit;
    qint64 m_decodedCount = 0;
};
