// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class JpegPictureDecoder;

// One recording file as the built-in player and the export read it: its pictures, each placed
// in time from the file's first picture, and its sound as signed 16-bit little-endian PCM. Each
// file format has a reader of its own; open() picks the one for a file, so a format added later is
// one more reader there.
//
// Used on one thread at a time; reading never writes the file.
class RecordingReader
{
public:
    struct SoundFormat {
        int sampleRate = 0; // samples per second; 0: the file has no sound
        int channels = 0;
        int bytesPerSecond() const { return sampleRate * channels * 2; }
        int bytesPerSample() const { return channels * 2; }
    };

    virtual ~RecordingReader() = default;
    RecordingReader() = default;
    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    virtual int pictureCount() const = 0;
    // Milliseconds from the first picture; ascending with the index.
    virtual qint64 pictureTimeMs(int index) const = 0;
    // Milliseconds from the first picture to the end of the last one's time.
    virtual qint64 durationMs() const = 0;
    // Pictures per second the file was recorded at.
    virtual double frameRate() const = 0;
    // The JPEG bytes of one picture; empty when they cannot be read or the file's pictures are
    // not JPEG.
    virtual QByteArray picture(int index) = 0;
    // One picture decoded for showing; null when it cannot be. A reader of JPEG pictures
    // decodes picture(index) with `jpeg`; a reader of another coding decodes it itself. With
    // `fit` (the view it is shown in, its shape kept), a picture may come smaller than
    // recorded, but never smaller than it is shown.
    virtual QImage image(int index, const JpegPictureDecoder &jpeg, QSize fit = {});

    virtual SoundFormat soundFormat() const = 0;
    // All the sound the file holds, in bytes; 0 without sound.
    virtual qint64 soundBytes() const = 0;
    // `bytes` of sound from byte `from` of the file's sound (fewer at its end).
    virtual QByteArray sound(qint64 from, qint64 bytes) = 0;

    // A reader for the file, or null with `error` saying why (missing, unreadable, a format
    // without a reader, not a recording).
    static std::unique_ptr<RecordingReader> open(const QString &path, QString *error);
};
