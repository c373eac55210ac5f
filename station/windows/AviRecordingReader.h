// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingReader.h"

#include <QFile>

#include <vector>

// Reads Motion-JPEG AVI recordings with PCM sound: the station's own (a 2048-byte header
// block, the pictures, the sound after the last picture, then "idx1") and AVI files of other
// writers that keep pictures and sound in one "movi" list.
//
// The pictures and the sound are found through the file's index. A file without a usable index
// (cut short by a crash or a full disk before it was completed, its index damaged, or a file
// whose header block is still all zeros) is read by walking its chunks up to the last one that
// is whole, so what it holds still plays. Without a frame rate in its headers the rate is taken
// to be the recorder's default of 10 pictures per second.
class AviRecordingReader final : public RecordingReader
{
public:
    static constexpr double kDefaultFrameRate = 10.0;

    static std::unique_ptr<AviRecordingReader> open(const QString &path, QString *error);

    int pictureCount() const override { return int(m_pictures.size()); }
    qint64 pictureTimeMs(int index) const override;
    qint64 durationMs() const override;
    double frameRate() const override { return m_frameRate; }
    QByteArray picture(int index) override;
    SoundFormat soundFormat() const override { return m_soundFormat; }
    qint64 soundBytes() const override;
    QByteArray sound(qint64 from, qint64 bytes) override;

    // True when the pictures were found through the file's index rather than by a walk.
    bool readFromIndex() const { return m_fromIndex; }

private:
    struct Chunk {
        qint64 offset = 0; // of the data, past the chunk header
        qint64 size = 0;
    };
    struct Layout;

    AviRecordingReader() = default;
    bool readHeaders(Layout &layout, QString *error);
    void readStreamList(const QByteArray &list, int streamIndex, Layout &layout);
    bool readIndex(const Layout &layout);
    void walkChunks(const Layout &layout);
    void addChunk(const char *tag, qint64 offset, qint64 size, const Layout &layout);
    bool readAt(qint64 offset, char *out, qint64 size);

    QFile m_file;
    qint64 m_fileSize = 0;
    double m_frameRate = kDefaultFrameRate;
    SoundFormat m_soundFormat;
    std::vector<Chunk> m_pictures;
    std::vector<Chunk> m_sound;
    std::vector<qint64> m_soundStarts; // where each sound chunk begins in the whole sound
    bool m_fromIndex = false;
};
