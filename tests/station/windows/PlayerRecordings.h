// SPDX-License-Identifier: MIT
#pragma once

#include "AviWriter.h"
#include "RecordingSpan.h"
#include "TestJpeg.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

// Recordings for the player's tests, written by the control's own AVI writer: picture number n
// (counted over all the recordings of a test, at most 42) carries n * kSeedStep in its blue
// channel (see TestJpeg), so a decoded picture tells which one it is, and the sound is a ramp of
// 16-bit samples whose value is the sample's number from the recording's start (mod 65536), so a
// piece of sound tells where it came from.
namespace PlayerRecordings
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kSoundRate = 8000;
constexpr int kSeedStep = 6; // far enough apart for the JPEG's loss

inline QByteArray pictureBytes(int number)
{
    const Bytes jpeg = EncodeJpeg(kWidth, kHeight, false, false, 90, uint8_t(number * kSeedStep));
    return QByteArray(reinterpret_cast<const char *>(jpeg.data()), qsizetype(jpeg.size()));
}

// The number a decoded picture carries; -1 for none.
inline int numberOf(const QImage &picture)
{
    if (picture.isNull())
        return -1;
    const int blue = qBlue(picture.pixel(picture.width() / 2, picture.height() / 2));
    return (blue + kSeedStep / 2) / kSeedStep;
}

inline QByteArray rampSound(qint64 firstSample, qint64 samples)
{
    QByteArray pcm(int(samples * 2), Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i) {
        const auto v = uint16_t(firstSample + i);
        pcm[int(2 * i)] = char(v & 0xFF);
        pcm[int(2 * i + 1)] = char(v >> 8);
    }
    return pcm;
}

// The sample number a piece of ramp sound starts with.
inline qint64 rampStart(const QByteArray &pcm)
{
    if (pcm.size() < 2)
        return -1;
    return qint64(uint8_t(pcm[0])) | qint64(uint8_t(pcm[1])) << 8;
}

struct Recording {
    int pictures = 20;
    float frameRate = 10.0F;
    int firstNumber = 0;
    bool sound = true;
};

// Writes `folder`/`name` and returns its span starting at `start`.
inline RecordingSpan write(const QString &folder, const QString &name, const QDateTime &start,
                           const Recording &r)
{
    tavlin::AviWriter writer;
    for (int i = 0; i < r.pictures; ++i) {
        const QByteArray jpeg = pictureBytes(r.firstNumber + i);
        writer.AddFrame(reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size()),
                        folder, QStringLiteral("cam"), r.frameRate);
    }
    if (r.sound) {
        const auto samples = qint64(double(r.pictures) / r.frameRate * kSoundRate);
        const QByteArray pcm = rampSound(0, samples);
        writer.AddAudio(reinterpret_cast<const uint8_t *>(pcm.constData()), size_t(pcm.size()));
    }
    const QString path = QDir(folder).filePath(name);
    EXPECT_EQ(writer.CloseFile(r.frameRate, path), 0);
    RecordingSpan span;
    span.path = path;
    span.start = start;
    span.end = start.addMSecs(qint64(double(r.pictures - 1) * 1000.0 / r.frameRate));
    return span;
}

} // namespace PlayerRecordings
