// SPDX-License-Identifier: MIT
#include "RecordingReader.h"

#include "AviRecordingReader.h"
#include "JpegPictureDecoder.h"
#include "MatroskaRecordingReader.h"

#include <QFileInfo>

// Chooses the reader from the file name's suffix alone, compared ignoring case, so "CLIP.AVI" goes
// to the AVI reader; the contents are not looked at here. Any other suffix returns null, with the
// message written only when `error` is given.
std::unique_ptr<RecordingReader> RecordingReader::open(const QString &path, QString *error)
{
    // The station's own recordings are AVI; the stream cameras' are Matroska.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0)
        return AviRecordingReader::open(path, error);
    if (suffix.compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0)
        return MatroskaRecordingReader::open(path, error);
    if (error != nullptr)
        *error = QStringLiteral("no reader for this kind of recording: %1").arg(path);
    return nullptr;
}

// This default serves readers whose pictures are JPEG. A reader of another coding overrides it and
// decodes the picture itself.
QImage RecordingReader::image(int index, const JpegPictureDecoder &jpeg, QSize fit)
{
    return jpeg.decode(picture(index), fit);
}
