// SPDX-License-Identifier: MIT
#include "TestJpeg.h"

#include <QByteArray>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <jpeglib.h>

// libjpeg writes into a buffer it allocates through jpeg_mem_dest. That buffer is copied into the
// result and released with free. With jpeg_std_error, a libjpeg error ends the process.
Bytes EncodeJpeg(int width, int height, bool grey, bool progressive, int quality, uint8_t seed)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow the colour settings, and quality
    // must follow the defaults. Passing TRUE keeps the quantisation tables baseline-compatible.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const int comps = grey ? 1 : 3;
    // One row buffer is reused for every scanline. With width 640, pixel 320 gets 320 * 255 / 640
    // = 127 in its first component.
    Bytes row(size_t(width * comps));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            if (grey) {
                row[size_t(x)] = uint8_t(x * 255 / width);
            } else {
                row[size_t(x * 3)] = uint8_t(x * 255 / width);
                row[size_t(x * 3 + 1)] = uint8_t(y * 255 / height);
                row[size_t(x * 3 + 2)] = seed;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes result(out, out + outSize);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return result;
}

// Quality drops from 80 in steps of 5 down to 5 until the picture plus 4 bytes fits. Four bytes is
// the smallest comment segment: marker and length with no text.
Bytes JpegOfSize(int width, int height, size_t size, uint8_t seed)
{
    Bytes jpeg;
    for (int quality = 80; quality >= 5; quality -= 5) {
        jpeg = EncodeJpeg(width, height, false, false, quality, seed);
        if (jpeg.size() + 4 <= size)
            break;
    }
    if (jpeg.size() + 4 > size)
        throw std::runtime_error("picture too large for the requested size");
    // With a 1000-byte picture and size 1010, filler is 10. That makes one segment with length
    // field 8 and 6 text bytes, and 2 + 10 + 998 = 1010.
    size_t filler = size - jpeg.size(); // bytes to add, comment marker and length included
    // The comment segments go directly after the two-byte SOI marker, and the rest of the picture
    // follows them.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    while (filler > 0) {
        // A comment segment holds at most 65,533 bytes of text; leave at least 4 for the last.
        size_t seg = std::min<size_t>(filler, 65535 + 2);
        if (filler - seg > 0 && filler - seg < 4)
            seg -= 4;
        const size_t len = seg - 2;
        out.push_back(0xFF);
        out.push_back(0xFE);
        out.push_back(uint8_t(len >> 8));
        out.push_back(uint8_t(len));
        out.insert(out.end(), len - 2, uint8_t('c'));
        filler -= seg;
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A missing or unreadable file gives an empty result.
Bytes ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian. at() throws std::out_of_range past the end. For example, bytes 0x34, 0x12 give
// U16 0x1234.
uint32_t U32(const Bytes &b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

uint16_t U16(const Bytes &b, size_t at)
{
    return uint16_t(b.at(at) | b.at(at + 1) << 8);
}

std::string Tag(const Bytes &b, size_t at)
{
    return std::string(reinterpret_cast<const char *>(&b.at(at)), 4);
}

// ok stays false unless ffprobe exits with 0 and ffmpeg finishes in time. ffprobe's JSON gives
// nb_read_frames and sample_rate as strings, so they go through toString().toInt(). Width, height
// and channels are numbers. -count_frames makes ffprobe decode the stream to count its frames. If
// there are several streams of one type, the last one wins.
ProbeResult ProbeAvi(const std::string &path)
{
    ProbeResult r;
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,codec_name,width,height,nb_read_frames,"
                                "sample_rate,channels"),
                 QStringLiteral("-of"), QStringLiteral("json"), QString::fromStdString(path)});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return r;
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput())
                                   .object()[QStringLiteral("streams")]
                                   .toArray();
    for (const auto &s : streams) {
        const QJsonObject o = s.toObject();
        if (o[QStringLiteral("codec_type")].toString() == QStringLiteral("video")) {
            r.videoCodec = o[QStringLiteral("codec_name")].toString().toStdString();
            r.width = o[QStringLiteral("width")].toInt();
            r.height = o[QStringLiteral("height")].toInt();
            r.videoFrames = o[QStringLiteral("nb_read_frames")].toString().toInt();
        } else if (o[QStringLiteral("codec_type")].toString() == QStringLiteral("audio")) {
            r.audioCodec = o[QStringLiteral("codec_name")].toString().toStdString();
            r.sampleRate = o[QStringLiteral("sample_rate")].toString().toInt();
            r.channels = o[QStringLiteral("channels")].toInt();
        }
    }
    // Only the video streams are decoded, into the null muxer. With "-v error", stderr holds only
    // decode errors. A non-zero exit still gives ok true, with the code kept in decodeExit.
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                  QString::fromStdString(path), QStringLiteral("-map"), QStringLiteral("0:v"),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!decode.waitForFinished(120000))
        return r;
    r.decodeExit = decode.exitCode();
    r.decodeErrors = decode.readAllStandardError().toStdString();
    r.ok = true;
    return r;
}

// Searches subfolders too. A folder without AVI files returns 0 and reports no failure. EXPECT is
// used, so every mismatch in every file is reported.
int ExpectEveryAviReadable(const std::string &folder)
{
    int checked = 0;
    QDirIterator it(QString::fromStdString(folder), {QStringLiteral("*.avi")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string file = it.next().toStdString();
        SCOPED_TRACE(file);
        const Bytes b = ReadFileBytes(file);
        // Files shorter than 2048 bytes count as failures and are neither probed nor counted.
        if (b.size() < 2048) {
            ADD_FAILURE() << "shorter than the header block";
            continue;
        }
        const ProbeResult r = ProbeAvi(file);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.videoCodec, "mjpeg");
        // In a RIFF AVI whose "avih" chunk directly follows the RIFF and "hdrl" list headers,
        // offsets 48, 64 and 68 are the main header's total frames, width and height.
        EXPECT_EQ(r.videoFrames, int(U32(b, 48)));
        EXPECT_EQ(r.width, int(U32(b, 64)));
        EXPECT_EQ(r.height, int(U32(b, 68)));
        EXPECT_EQ(r.audioCodec, "pcm_s16le");
        EXPECT_EQ(r.sampleRate, 8000);
        EXPECT_EQ(r.channels, 1);
        EXPECT_EQ(r.decodeExit, 0);
        EXPECT_EQ(r.decodeErrors, "");
        ++checked;
    }
    return checked;
}
