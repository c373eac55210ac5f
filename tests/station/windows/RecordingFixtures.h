// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// Recording files as the control leaves them: a Motion-JPEG AVI header that says how many
// frames at which rate, and a last-write time.
namespace RecordingFixtures
{

// Appends the value as four bytes, least significant first, as RIFF sizes and AVI header fields
// are stored; 100000 goes in as A0 86 01 00.
inline void putLe32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xff));
    }
}

// A RIFF chunk is the four-character tag, the body's length as a little-endian 32-bit number, then
// the body; only the first four bytes of tag are read.
inline QByteArray chunk(const char *tag, const QByteArray &body)
{
    QByteArray out(tag, 4);
    putLe32(out, quint32(body.size()));
    return out + body;
}

// The list type goes into the chunk's body, so the LIST size counts those four bytes as well as
// the contents.
inline QByteArray list(const char *type, const QByteArray &body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// A header-only AVI of frames pictures at framesPerSecond.
inline QByteArray aviHeader(quint32 frames, quint32 framesPerSecond)
{
    QByteArray avih;
    // avih starts with microseconds per frame, by integer division: 10 frames a second gives
    // 100000. framesPerSecond must not be zero.
    putLe32(avih, 1000000 / framesPerSecond);
    for (int i = 0; i < 3; ++i) {
        putLe32(avih, 0);
    }
    // Total frames is the fifth word, after the three zeros.
    putLe32(avih, frames);
    // avih and strh are each padded with zero words to 56 bytes.
    while (avih.size() < 56) {
        putLe32(avih, 0);
    }
    QByteArray strh("vidsMJPG", 8);
    for (int i = 0; i < 3; ++i) {
        putLe32(strh, 0);
    }
    // Rate over scale is the frame rate, so scale 1 makes rate the frames per second.
    putLe32(strh, 1);               // scale
    putLe32(strh, framesPerSecond); // rate
    putLe32(strh, 0);               // start
    putLe32(strh, frames);          // length
    while (strh.size() < 56) {
        putLe32(strh, 0);
    }
    // RIFF "AVI " holds hdrl (avih, then strl with strh) and an empty movi list, so the file has
    // headers but no picture data.
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh)));
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", QByteArray());
    return chunk("RIFF", body);
}

inline void setLastWrite(const QString &path, const QDateTime &when)
{
    const QByteArray name = QFile::encodeName(path);
    // times[0] is the access time and times[1] the modification time; both get the same whole
    // second, with nanoseconds set to zero.
    struct timespec times[2];
    times[0].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, name.constData(), times, 0);
}

inline bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &lastWrite)
{
    // Makes missing parent folders; if that fails, the open below fails and false is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        return false;
    }
    out.close();
    // Set after close, so the writing itself does not move the last-write time again.
    setLastWrite(path, lastWrite);
    return true;
}

// A recording of lengthSeconds at 10 frames a second.
inline bool writeRecording(const QString &path, int lengthSeconds, const QDateTime &lastWrite)
{
    // At 10 frames a second, 3 seconds gives a header of 30 frames.
    return writeFile(path, aviHeader(quint32(lengthSeconds) * 10, 10), lastWrite);
}

} // namespace RecordingFixtures
