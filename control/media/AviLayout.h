// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavlin
{

class MediaFile;

// The byte layout of our Motion-JPEG AVI 1.0 files, shared by the writer and by crash
// recovery: a 2048-byte header block, "00db" picture chunks (padded to an even length), then
// "01wb" audio chunks of at most 32,768 bytes, then "idx1". All integers little-endian.
namespace AviLayout
{

constexpr size_t kHeaderBytes = 2048;
constexpr size_t kMoviBase = 2044; // index offsets and the movi size count from here
constexpr size_t kAudioChunkBytes = 32768;

struct IndexEntry {
    uint32_t offset; // chunk header position minus kMoviBase
    uint32_t length; // data bytes, without header and pad
};

struct HeaderValues {
    float frameRate = 10.0F;
    int width = 640;
    int height = 480;
    uint32_t frames = 0;
    uint32_t moviSize = 4;
    uint32_t fileLength = kHeaderBytes;
    uint32_t indexEntries = 0;
    uint32_t audioBytes = 0;
};

void Put16(uint8_t *p, uint16_t v);
void Put32(uint8_t *p, uint32_t v);
uint32_t Get32(const uint8_t *p);

std::array<uint8_t, kHeaderBytes> BuildHeader(const HeaderValues &v);

uint64_t AudioChunkCount(uint64_t audioBytes);

// Reads `size` audio bytes starting at byte `from` of the recording's sound; 0 or errno.
using AudioReader = std::function<int(uint64_t from, uint8_t *out, size_t size)>;

struct Tail {
    float frameRate = 10.0F;
    int width = 640;
    int height = 480;
    uint64_t audioBytes = 0;
};

// Completes a file whose pictures (`video`, in file order) end at `moviEnd`: appends the
// audio chunks and the index, then writes the header block. When the disk fills up on the
// way, the sound is given up (`tail.audioBytes` becomes 0); when even the index does not fit,
// the error is returned and the pictures are still in the file. Returns 0 or errno.
// `video` is not changed.
int WriteTail(MediaFile &file, uint64_t moviEnd, const std::vector<IndexEntry> &video, Tail &tail,
              const AudioReader &readAudio);

bool IsDiskFull(int error);

} // namespace AviLayout

} // namespace tavlin
