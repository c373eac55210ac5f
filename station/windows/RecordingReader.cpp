// SPDX-License-Identifier: MIT
#include "RecordingReader.h"

#include "AviRecordingReader.h"

#include <QFileInfo>

std::unique_ptr<RecordingReader> RecordingReader::open(const QString &path, QString *error)
{
    // The station's own recordings are AVI; the stream cameras' Matroska recordings get a
    // reader of their own here.
    if (QFileInfo(path).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0)
        return AviRecordingReader::open(path, error);
    if (error != nullptr)
        *error = QStringLiteral("no reader for this kind of recording: %1").arg(path);
    return nullptr;
}
