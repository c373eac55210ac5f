// SPDX-License-Identifier: MIT
#pragma once

#include "PlayerRecordings.h"

#include <QDir>
#include <QFile>
#include <QString>

// Matroska recordings for the player's tests, made by ffmpeg when the tests are built (see
// CMakeLists.txt) as a stream camera's would be: two seconds of H.264 or H.265 pictures at 10 a
// second with B-frames and a key frame every five pictures, and G.711 or AAC sound. Picture
// number n is grey n * kSeedStep all over, so PlayerRecordings::numberOf tells it as it tells
// the AVI recordings' pictures.
namespace MatroskaRecordings
{

struct Recording {
    int firstNumber = 0; // 0, 3 or 20
    QString video = QStringLiteral("libx264");
    QString sound = QStringLiteral("pcm_mulaw");
};
constexpr int kPictures = 20;
constexpr int kFrameRate = 10;

inline QString madeFolder()
{
#ifdef VARNEX_PLAYER_MKV_DIR
    return QStringLiteral(VARNEX_PLAYER_MKV_DIR);
#else
    return {};
#endif
}

inline bool haveFfmpeg()
{
    return !madeFolder().isEmpty();
}

// A sound-only Matroska file: no picture to play.
inline QString soundOnly()
{
    return QDir(madeFolder()).filePath(QStringLiteral("sound_only.mkv"));
}

// Copies the recording to `folder`/`name` and returns its span starting at `start`; an empty
// path when it was not made.
inline RecordingSpan write(const QString &folder, const QString &name, const QDateTime &start,
                           const Recording &r)
{
    const QString made =
        QDir(madeFolder())
            .filePath(QStringLiteral("%1_%2_%3.mkv").arg(r.video, r.sound).arg(r.firstNumber));
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    const bool copied = QFile::copy(made, path);
    EXPECT_TRUE(copied) << made.toStdString();
    if (!copied)
        return {};
    RecordingSpan span;
    span.path = path;
    span.start = start;
    span.end = start.addMSecs(qint64(kPictures - 1) * 1000 / kFrameRate);
    return span;
}

} // namespace MatroskaRecordings
