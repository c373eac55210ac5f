// SPDX-License-Identifier: MIT
#include "CameraSection.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <limits>

namespace
{

// `out` is set only when the value fits its field.
template <typename T>
bool readNumber(const IniFile &document, const QString &section, const char *key, T defaultValue,
                T &out)
{
    // The key is first read as a 64-bit number, so a value too wide for the field is caught rather
    // than cut. For example, VIDEO_FRAME_RATE 40000 is above 32767 and leaves the field as it was
    // (30 on a fresh section).
    const qint64 value = document.integer(section, QLatin1String(key), defaultValue);
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

QString readText(const IniFile &document, const QString &section, const char *key,
                 const QString &defaultValue = QString(), int bufferChars = 255)
{
    return document.text(section, QLatin1String(key), defaultValue, bufferChars);
}

// Switches are stored as the text 1 or 0; read takes them back as integers.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString CameraSection::sectionName(int num)
{
    // For example, sectionName(3) is "Camera3".
    return QStringLiteral("Camera%1").arg(num);
}

bool CameraSection::read(const IniFile &document, int num, const QString &defaultVideoPath,
                         const QString &defaultSnapshotPath)
{
    const QString section = sectionName(num);
    // A number that cannot be read keeps its default on its own: the keys after it (the
    // camera's credentials and recording switches among them) are read as usual.
    bool complete = true;
    IP = readText(document, section, "IP");
    complete &= readNumber<qint32>(document, section, "PORT", 80, Port);
    LoginID = readText(document, section, "LOGIN_ID");
    Password = readText(document, section, "PASSWORD");
    VideoPath = readText(document, section, "VIDEO_PATH", defaultVideoPath);
    complete &= readNumber<qint16>(document, section, "VIDEO_FRAME_RATE", 30, VideoFrameRate);
    complete &= readNumber<qint32>(document, section, "VIDEO_NUMBER_OF_FRAME", 500, VideoNumFrame);
    SnapshotPath = readText(document, section, "SNAPSHOT_PATH", defaultSnapshotPath);
    // Only 1 turns a switch on. 2, or any other number, reads as off without making the answer
    // false.
    AutoRecording = document.integer(section, QStringLiteral("AUTO_RECORDING"), 0) == 1;
    MotionDetection = document.integer(section, QStringLiteral("MOTION_DETECTION"), 0) == 1;
    Schedule = readText(document, section, "SCHEDULE", QString(), 1024);
    // The default is chosen before the key is read: a section without an IP gets 5 seconds, a
    // camera that has one gets 0.
    PreRecord = IP.isEmpty() ? kNewCameraPreRecord : 0;
    // A missing or empty key keeps that default and does not spoil the answer. A value such as 45
    // is above kMaxPreRecord, so it also keeps the default but makes the answer false.
    if (!readText(document, section, "PRE_RECORD_SECONDS").isEmpty()) {
        qint16 seconds = PreRecord;
        const bool fits =
            readNumber<qint16>(document, section, "PRE_RECORD_SECONDS", PreRecord, seconds) &&
            seconds >= 0 && seconds <= kMaxPreRecord;
        if (fits)
            PreRecord = seconds;
        complete &= fits;
    }
    // A missing key reads 0 and counts as read. A value outside 0..100, such as 150, turns the
    // detection off and makes the answer false.
    qint32 softwareMotion = 0;
    const bool motionRead =
        readNumber<qint32>(document, section, "SOFTWARE_MOTION", 0, softwareMotion) &&
        softwareMotion >= 0 && softwareMotion <= kMostSoftwareMotion;
    SoftwareMotion = motionRead ? softwareMotion : 0;
    complete &= motionRead;
    qint32 kind = 0;
    // A kind outside 0..2 leaves CameraKind as it was and makes the answer false.
    if (readNumber<qint32>(document, section, "CAMERA_KIND", 0, kind) && kind >= 0 && kind <= 2)
        CameraKind = kind;
    else
        complete = false;
    StreamAddress = readText(document, section, "STREAM_ADDRESS", QString(), 1024);
    return complete;
}

void CameraSection::write(IniFile &document, int num) const
{
    const QString section = sectionName(num);
    document.setText(section, QStringLiteral("IP"), IP);
    document.setInteger(section, QStringLiteral("PORT"), Port);
    document.setText(section, QStringLiteral("LOGIN_ID"), LoginID);
    document.setText(section, QStringLiteral("PASSWORD"), Password);
    document.setText(section, QStringLiteral("VIDEO_PATH"), VideoPath);
    document.setInteger(section, QStringLiteral("VIDEO_FRAME_RATE"), VideoFrameRate);
    document.setInteger(section, QStringLiteral("VIDEO_NUMBER_OF_FRAME"), VideoNumFrame);
    document.setText(section, QStringLiteral("SNAPSHOT_PATH"), SnapshotPath);
    document.setText(section, QStringLiteral("AUTO_RECORDING"), flag(AutoRecording));
    document.setText(section, QStringLiteral("MOTION_DETECTION"), flag(MotionDetection));
    document.setText(section, QStringLiteral("SCHEDULE"), Schedule);
    document.setInteger(section, QStringLiteral("PRE_RECORD_SECONDS"), PreRecord);
    document.setInteger(section, QStringLiteral("SOFTWARE_MOTION"), SoftwareMotion);
    // A kind-0 camera with no address writes neither key. Any other kind, or a set address, writes
    // both.
    if (CameraKind != 0 || !StreamAddress.isEmpty()) {
        document.setInteger(section, QStringLiteral("CAMERA_KIND"), CameraKind);
        document.setText(section, QStringLiteral("STREAM_ADDRESS"), StreamAddress);
    }
}

QString CameraSection::defaultVideoPath(int num)
{
    // For example, camera 2 under the data root /opt/varnex gives /opt/varnex/video/cam2.
    return AppPaths::dataRoot() + QStringLiteral("/video/cam%1").arg(num);
}

QString CameraSection::defaultSnapshotPath(int num)
{
    return AppPaths::dataRoot() + QStringLiteral("/snapshot/cam%1").arg(num);
}
