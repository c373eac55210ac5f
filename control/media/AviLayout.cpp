// SPDX-License-Identifier: MIT
#include "AviLayout.h"

#include "MediaFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tavlin
{

namespace AviLayout
{

namespace
{

// Copies only the four tag characters and leaves out the literal's terminating zero, so the byte
// after the tag is not touched.
void PutTag(uint8_t *p, const char (&tag)[5])
{
    std::memcpy(p, tag, 4);
}

// A rate far out of range must not make the conversion undefined.
uint32_t TruncU32(double v)
{
    // Zero, negative values and NaN all return 0 here, because every comparison with NaN is false.
    if (!(v > 0))
        return 0;
    // Infinity clamps to the maximum, as does anything at or above 4294967295. A rate of 0 makes
    // 1000000.0 / rate infinite, so it ends up here.
    if (v >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

// Lays out the idx1 chunk as an 8-byte chunk header, then 16 bytes per entry, with all picture
// entries before all sound entries. For example, 2 pictures and 3 sound chunks give 5 entries: an
// 88-byte vector whose size field says 80.
std::vector<uint8_t> BuildIndex(const std::vector<IndexEntry> &video,
                                const std::vector<IndexEntry> &audio)
{
    const size_t entries = video.size() + audio.size();
    std::vector<uint8_t> idx(8 + 16 * entries);
    PutTag(idx.data(), "idx1");
    Put32(idx.data() + 4, uint32_t(16 * entries));
    uint8_t *p = idx.data() + 8;
    auto put = [&p](const char(&tag)[5], const IndexEntry &e) {
        PutTag(p, tag);
        Put32(p + 4, 0x10); // key frame, on every entry
        Put32(p + 8, e.offset);
        Put32(p + 12, e.length);
        p += 16;
    };
    for (const IndexEntry &e : video)
        put("00db", e);
    for (const IndexEntry &e : audio)
        put("01wb", e);
    return idx;
}

// Writes the sound as consecutive "01wb" chunks starting at writePos, reading it through readAudio
// at increasing positions, and appends each chunk's entry to audioIndex. The chunks are not
// padded. The first read or write error is returned, and writePos is then left at the start of the
// failed chunk.
int WriteAudioChunks(MediaFile &file, uint64_t &writePos, uint64_t audioBytes,
                     const AudioReader &readAudio, std::vector<IndexEntry> &audioIndex)
{
    std::vector<uint8_t> piece(std::min<uint64_t>(audioBytes, kAudioChunkBytes));
    for (uint64_t done = 0; done < audioBytes;) {
        // Every chunk holds 32768 bytes except possibly the last: 70000 bytes give 32768, 32768
        // and 4464.
        const size_t n = size_t(std::min<uint64_t>(kAudioChunkBytes, audioBytes - done));
        if (const int err = readAudio(done, piece.data(), n))
            return err;
        uint8_t header[8];
        PutTag(header, "01wb");
        Put32(header + 4, uint32_t(n));
        iovec parts[2] = {{header, 8}, {piece.data(), n}};
        if (const int err = file.WriteAt(off_t(writePos), parts, 2))
            return err;
        // Offsets count from kMoviBase, so a chunk header at byte 12048 is recorded as 10004.
        audioIndex.push_back({uint32_t(writePos - kMoviBase), uint32_t(n)});
        writePos += 8 + n;
        done += n;
    }
    return 0;
}

} // namespace

void Put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t AudioChunkCount(uint64_t audioBytes)
{
    // Rounds up: 1 byte and 32768 bytes each need one chunk, 32769 need two, and 0 needs none.
    return (audioBytes + kAudioChunkBytes - 1) / kAudioChunkBytes;
}

// A quota running out counts the same as the device running out, so WriteTail drops the sound in
// both cases.
bool IsDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

int WriteTail(MediaFile &file, uint64_t moviEnd, const std::vector<IndexEntry> &video, Tail &tail,
              const AudioReader &readAudio)
{
    // Whatever lies beyond the last whole picture (a picture the disk had no room for, a tail
    // from an earlier try) goes first, and with it the space it took.
    if (const int cut = file.Truncate(off_t(moviEnd)))
        return cut;
    // Runs at most twice. A full disk while there is sound leads to one retry with no sound; a
    // full disk on that retry, with audioBytes now 0, reaches the error return.
    for (;;) {
        uint64_t writePos = moviEnd;
        std::vector<IndexEntry> audioIndex;
        int err = WriteAudioChunks(file, writePos, tail.audioBytes, readAudio, audioIndex);
        std::vector<uint8_t> idx;
        if (err == 0) {
            idx = BuildIndex(video, audioIndex);
            err = file.WriteAt(off_t(writePos), idx.data(), idx.size());
        }
        if (IsDiskFull(err) && tail.audioBytes > 0) {
            // The pictures matter more than the sound.
            tail.audioBytes = 0;
            // Cuts off the sound chunks and any partial index from the failed pass, so the retry
            // starts at moviEnd with that space freed.
            if (const int cut = file.Truncate(off_t(moviEnd)))
                return cut;
            continue;
        }
        if (err != 0)
            return err;
        HeaderValues v;
        v.frameRate = tail.frameRate;
        v.width = tail.width;
        v.height = tail.height;
        v.frames = uint32_t(video.size());
        // For pictures ending at 12048 and no sound, moviSize is 10004: the "movi" tag plus the
        // chunks. fileLength adds the idx1 chunk, which is 8 bytes plus 16 per entry.
        v.moviSize = uint32_t(writePos - kMoviBase);
        v.fileLength = uint32_t(writePos + idx.size());
        v.indexEntries = uint32_t(video.size() + audioIndex.size());
        v.audioBytes = uint32_t(tail.audioBytes);
        const auto header = BuildHeader(v);
        return file.WriteAt(0, header.data(), header.size());
    }
}

std::array<uint8_t, kHeaderBytes> BuildHeader(const HeaderValues &v)
{
    std::array<uint8_t, kHeaderBytes> h{};
    uint8_t *b = h.data();
    const auto width = uint32_t(v.width);
    const auto height = uint32_t(v.height);
    const double rate = v.frameRate;

    PutTag(b + 0, "RIFF");
    Put32(b + 4, v.fileLength - 8);
    PutTag(b + 8, "AVI ");
    PutTag(b + 12, "LIST");
    // A LIST size covers the bytes from its type tag onward. This one starts at 20, and its 358
    // bytes end at 378, where JUNK begins.
    Put32(b + 16, 358);
    PutTag(b + 20, "hdrl");
    PutTag(b + 24, "avih");
    Put32(b + 28, 56);
    // Main header: the movi content plus the idx1 chunk header, per second.
    const uint32_t moviAndIndexHeader = v.fileLength - uint32_t(kHeaderBytes) - 16 * v.indexEntries;
    Put32(b + 32, TruncU32(1000000.0 / rate));
    // Zero pictures would divide by zero, so that case writes 0. For example, 10 pictures at 10
    // per second whose chunks take 50000 bytes give (50000 + 8) × 10 / 10 = 50008.
    Put32(b + 36,
          v.frames == 0 ? 0 : TruncU32(double(moviAndIndexHeader) * rate / double(v.frames)));
    Put32(b + 40, 0);
    Put32(b + 44, 0x810);
    Put32(b + 48, v.frames);
    Put32(b + 52, 0);
    Put32(b + 56, 2);
    Put32(b + 60, width * height);
    Put32(b + 64, width);
    Put32(b + 68, height);

    PutTag(b + 88, "LIST");
    Put32(b + 92, 142);
    PutTag(b + 96, "strl");
    PutTag(b + 100, "strh");
    Put32(b + 104, 56);
    PutTag(b + 108, "vids");
    PutTag(b + 112, "MJPG");
    Put32(b + 128, 1000000);
    // The rate is a fraction over the 1000000 scale above, keeping six decimals: 12.5 per second
    // becomes 12500000.
    Put32(b + 132, TruncU32(rate * 1000000.0));
    Put32(b + 140, v.frames);
    Put32(b + 144, 153600);
    Put16(b + 160, uint16_t(width));
    Put16(b + 162, uint16_t(height));
    PutTag(b + 164, "strf");
    Put32(b + 168, 40);
    Put32(b + 172, 40);
    Put32(b + 176, width);
    Put32(b + 180, height);
    Put16(b + 184, 1);
    Put16(b + 186, 24);
    PutTag(b + 188, "MJPG");
    Put32(b + 192, width * height * 3 / 2);
    PutTag(b + 212, "strn");
    Put32(b + 216, 18);

    PutTag(b + 238, "LIST");
    Put32(b + 242, 132);
    PutTag(b + 246, "strl");
    PutTag(b + 250, "strh");
    Put32(b + 254, 56);
    PutTag(b + 258, "auds");
    Put32(b + 278, 1);
    Put32(b + 282, 8000);
    Put32(b + 290, v.audioBytes);
    Put32(b + 294, 32768);
    Put32(b + 302, 1);
    PutTag(b + 314, "strf");
    Put32(b + 318, 16);
    Put16(b + 322, 1);
    Put16(b + 324, 1);
    Put32(b + 326, 8000);
    Put32(b + 330, 16000);
    Put16(b + 334, 2);
    Put16(b + 336, 16);
    PutTag(b + 338, "strn");
    Put32(b + 342, 32);
    PutTag(b + 378, "JUNK");
    // The padding runs from 386 to 386 + 1650 = 2036, which puts the movi LIST at 2036 and its
    // "movi" tag at kMoviBase.
    Put32(b + 382, 1650);
    PutTag(b + 2036, "LIST");
    Put32(b + 2040, v.moviSize);
    PutTag(b + 2044, "movi");
    return h;
}

} // namespace AviLayout

} // namespace tavlin
