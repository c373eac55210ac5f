// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Real JPEG pictures made with libjpeg for the tests: a gradient whose pixel (x, y) is
// (x * 255 / w, y * 255 / h, seed), so a decoded picture can be checked roughly.
Bytes EncodeJpeg(int width, int height, bool grey = false, bool progressive = false,
                 int quality = 80, uint8_t seed = 128);
// The same picture made exactly `size` bytes long by a comment segment after SOI.
Bytes JpegOfSize(int width, int height, size_t size, uint8_t seed = 128);

Bytes ReadFileBytes(const std::string &path);
uint32_t U32(const Bytes &b, size_t at);
uint16_t U16(const Bytes &b, size_t at);
std::string Tag(const Bytes &b, size_t at);

// What ffprobe and ffmpeg say about an AVI file.
struct ProbeResult {
    bool ok = false;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    int videoFrames = -1;
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    std::string decodeErrors; // ffmpeg's complaints while decoding every picture
    int decodeExit = -1;
};
ProbeResult ProbeAvi(const std::string &path);
// Every "*.avi" under `folder` is read by ffprobe and decoded by ffmpeg: Motion-JPEG video of
// the picture count and size its headers claim, 8 kHz mono 16-bit PCM audio, no decode error.
// Returns how many files were checked.
int ExpectEveryAviReadable(const std::string &folder);
