// SPDX-License-Identifier: MIT
// Camera pictures are outside input: the decoder must fail cleanly (no exit, no overrun, no
// leak) on anything, and keep the last good picture when it fails.
#include "AviWriter.h"
#include "JpegDecoder.h"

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
    int width = 0;
    int height = 0;
    AviWriter::FindPictureSize(data, size, width, height);
    return 0;
}
