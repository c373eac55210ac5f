// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>

// A photo-like 640 x 480 camera picture (tests/data), or empty when it cannot be read.
inline QByteArray TestPhoto()
{
    QFile file(QStringLiteral(VARNEX_TEST_DATA_DIR "/photo_640x480.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
