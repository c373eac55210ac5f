// SPDX-License-Identifier: MIT
#pragma once

// Reading back what a control recorded from the simulated camera.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>

// The number the simulated camera writes into each picture's APP1 segment ("VXSIM\0" and 8
// bytes, big-endian); -1 when it is missing.
inline int64_t SequenceOf(const QByteArray &jpeg)
{
    const qsizetype at = jpeg.left(64).indexOf(QByteArray("VXSIM\0", 6));
    if (at < 0 || jpeg.size() < at + 14)
        return -1;
    uint64_t sequence = 0;
    for (int i = 0; i < 8; ++i)
        sequence = sequence << 8 | uint8_t(jpeg.at(at + 6 + i));
    return int64_t(sequence);
}

// The pictures of the file's movi list, in file order.
inline QList<QByteArray> AviPictures(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray avi = file.readAll();
    QList<QByteArray> pictures;
    const auto u32 = [&](qsizetype at) {
        return uint32_t(uint8_t(avi[at])) | uint32_t(uint8_t(avi[at + 1])) << 8 |
               uint32_t(uint8_t(avi[at + 2])) << 16 | uint32_t(uint8_t(avi[at + 3])) << 24;
    };
    for (qsizetype at = 2048; at + 8 <= avi.size();) {
        const QByteArray id = avi.mid(at, 4);
        const qsizetype length = u32(at + 4);
        if (id != "00db" && id != "01wb")
            break;
        if (id == "00db")
            pictures.push_back(avi.mid(at + 8, length));
        at += 8 + length + (id == "00db" ? length % 2 : 0);
    }
    return pictures;
}
