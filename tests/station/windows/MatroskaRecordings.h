// SPDX-License-Identifier: MIT
#pragma once

#include "PlayerRecordings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Matroska recordings for the player's tests, made at test time by ffmpeg as a stream camera's
// would be: H.264 or H.265 pictures with B-frames and a key frame every `keyEvery` pictures,
// and G.711 or AAC sound. Picture number n is grey n * kSeedStep all over, so
// PlayerRecordings::numberOf tells it as it tells the AVI recordings' pictures.
namespace MatroskaRecordings
{

struct Recording {
    int pictures = 20;
    int frameRate = 10;
    int firstNumber = 0;
    int keyEvery = 5;
    QString video = QStringLiteral("libx264");
    QString sound = QStringLiteral("pcm_mulaw"); // "" for none
};

inline bool haveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// Writes `folder`/`name` and returns its span starting at `start`; an empty path on failure.
inline RecordingSpan write(const QString &folder, const QString &name, const QDateTime &start,
                           const Recording &r)
{
    using namespace PlayerRecordings;
    const QString raw = QDir(folder).filePath(name + QStringLiteral(".rgb"));
    {
        QFile frames(raw);
        if (!frames.open(QIODevice::WriteOnly))
            return {};
        for (int i = 0; i < r.pictures; ++i)
            frames.write(QByteArray(kWidth * kHeight * 3, char((r.firstNumber + i) * kSeedStep)));
    }
    const QString path = QDir(folder).filePath(name);
    const QString seconds = QString::number(double(r.pictures) / r.frameRate);
    QStringList args{QStringLiteral("-v"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("rawvideo"),
                     QStringLiteral("-pix_fmt"),
                     QStringLiteral("rgb24"),
                     QStringLiteral("-s"),
                     QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                     QStringLiteral("-r"),
                     QString::number(r.frameRate),
                     QStringLiteral("-i"),
                     raw};
    if (!r.sound.isEmpty())
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1").arg(kSoundRate);
    args << QStringLiteral("-t") << seconds << QStringLiteral("-c:v") << r.video
         << QStringLiteral("-g") << QString::number(r.keyEvery) << QStringLiteral("-bf")
         << QStringLiteral("2") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (r.video == QLatin1String("libx265"))
        args << QStringLiteral("-x265-params") << QStringLiteral("log-level=error");
    if (!r.sound.isEmpty())
        args << QStringLiteral("-c:a") << r.sound;
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    const bool made = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    QFile::remove(raw);
    EXPECT_TRUE(made) << ffmpeg.readAllStandardError().toStdString();
    if (!made)
        return {};
    RecordingSpan span;
    span.path = path;
    span.start = start;
    span.end = start.addMSecs(qint64(r.pictures - 1) * 1000 / r.frameRate);
    return span;
}

} // namespace MatroskaRecordings
