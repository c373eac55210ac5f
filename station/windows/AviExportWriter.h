// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <vector>

// Writes a Motion-JPEG AVI 1.0 file from pictures that are already JPEG (copied, never
// re-encoded) and 16-bit PCM sound, each picture followed by its sound, with an "idx1" index.
// The file takes its name only when finish() succeeds: a cancelled or failed export leaves no
// half-written file under the name. The RIFF sizes are 32 bits, so a file stops short of 4 GiB:
// a picture or sound that would pass it is refused.
class AviExportWriter
{
public:
    struct Format {
        int width = 0;
        int height = 0;
        int soundRate = 0; // samples per second; 0: no sound stream
        int soundChannels = 0;
    };
    static constexpr qint64 kMaxFileBytes = 0xFFFFFFFFLL;

    bool open(const QString &path, const Format &format);
    bool addPicture(const QByteArray &jpeg);
    bool addSound(const QByteArray &pcm);
    // Writes the index and the headers with `frameRate` pictures per second and gives the file
    // its name.
    bool finish(double frameRate);
    // Drops the file.
    void cancel();

    int pictureCount() const { return m_pictures; }
    QString errorString() const { return m_error; }

private:
    struct IndexEntry {
        char tag[4];
        quint32 offset; // from the "movi" tag
        quint32 size;
    };
    QByteArray header(double frameRate) const;
    bool addChunk(const char *tag, const QByteArray &data);
    bool fail(const QString &what);

    QSaveFile m_file;
    Format m_format;
    qint64 m_headerBytes = 0;
    qint64 m_end = 0;
    int m_pictures = 0;
    qint64 m_soundBytes = 0;
    qint64 m_largestChunk = 0;
    std::vector<IndexEntry> m_index;
    QString m_error;
};
