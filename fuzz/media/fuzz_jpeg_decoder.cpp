// SPDX-License-Identifier: MIT
// Camera pictures are outside input: the decoder must fail cleanly (no exit, no overrun, no
// leak) on anything, and keep the last good picture when it fails. The same holds for the grey
// 1/8 decode that motion detection compares.
#include "AviWriter.h"
#include "GreyThumbnailDecoder.h"
#include "JpegDecoder.h"
#include "MotionDetector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tavlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static JpegDecoder decoder; // reused across inputs, as in the control
    static DecodedPicture picture;
    const DecodedPicture before = picture;
    if (decoder.Decode(data, size, picture)) {
        if (picture.pixels.size() != size_t(picture.bytesPerLine) * size_t(picture.height))
            std::abort();
    } else if (picture.pixels != before.pixels || picture.width != before.width) {
        std::abort();
    }
    // The same bytes for a pane of a size taken from the input, at its DCT scale or full size:
    // only the pixels the pane shows are kept when the pane is the smaller both ways.
    const int paneWidth = 1 + int(size * 7 % 700);
    const int paneHeight = 1 + int(size * 13 % 500);
    const bool cover = size % 2 == 0;
    if (decoder.Decode(data, size, picture, cover ? paneWidth : 0, cover ? paneHeight : 0,
                       paneWidth, paneHeight)) {
        if (picture.pixels.size() != size_t(picture.bytesPerLine) * size_t(picture.height) ||
            (picture.picked && (picture.width != paneWidth || picture.height != paneHeight)))
            std::abort();
    }
    // Motion detection's 1/8 grey decode of the same bytes, compared as the stream worker
    // compares it (each input a tenth of a second after the last).
    static GreyThumbnailDecoder thumbnails;
    static GreyThumbnail thumbnail;
    static MotionDetector detector(100);
    static int64_t nowMs = 0;
    nowMs += MotionDetector::kCompareEveryMs;
    if (thumbnails.Decode(data, size, thumbnail)) {
        if (thumbnail.pixels.size() != size_t(thumbnail.width) * size_t(thumbnail.height))
            std::abort();
        detector.Compare(thumbnail.pixels.data(), thumbnail.width, thumbnail.height,
                         thumbnail.width, nowMs);
    }
    int width = 0;
    int height = 0;
    AviWriter::FindPictureSize(data, size, width, height);
    return 0;
}
