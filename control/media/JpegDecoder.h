// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlin
{

// One decoded camera picture, rows top-down, ready to wrap in a QImage without a copy:
//   colour: QImage(pixels.data(), width, height, bytesPerLine, QImage::Format_RGB32)
//           (4 bytes per pixel, in memory blue, green, red, 0xFF: what the raster engine
//           paints without a conversion)
//   grey:   QImage(pixels.data(), width, height, bytesPerLine, QImage::Format_Grayscale8)
// bytesPerLine is a multiple of 4. A QImage wrapping `pixels` must be rebuilt after every
// successful Decode into this picture, because the buffer changes hands.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    bool grey = false;
    int scaleDenom = 1; // decoded at 1/scaleDenom of the picture's size
    // Reduced further to a pane's size: only the pixels a nearest-pixel stretch to that size
    // shows were kept (see JpegDecoder::Decode).
    bool picked = false;
    std::vector<uint8_t> pixels;

    bool IsNull() const { return width == 0 || height == 0; }
};

// Decodes camera JPEG pictures with libjpeg(-turbo). Not thread-safe: one decoder per thread
// (the control's window thread). After the first pictures of a stream no memory is allocated
// by the decoder's own buffers while the picture size stays the same.
class JpegDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // Decodes `size` bytes at `data` into `out`. On failure (corrupt or truncated data, a
    // colour space other than grey or YCbCr/RGB, a picture above kMaxPixels or with more than
    // kMaxScans scans) returns false and leaves `out` exactly as it was.
    bool Decode(const uint8_t *data, size_t size, DecodedPicture &out);
    // The same, but decoded at the smallest of the library's DCT scales 1/8, 1/4 and 1/2 that
    // still gives at least `coverWidth` x `coverHeight` pixels (full size when none does):
    // a picture shown smaller than it is costs a fraction of a full decode.
    bool Decode(const uint8_t *data, size_t size, DecodedPicture &out, int coverWidth,
                int coverHeight);
    // The same, for a pane of `paneWidth` x `paneHeight` that stretches the picture over itself
    // pixel for nearest pixel: when the decoded picture is at least as large as the pane both
    // ways, only the pixels that stretch shows are kept, picked by Qt's raster engine's own
    // rule, so the pane paints them one to one and shows exactly what the stretch would. Every
    // pixel is still decoded, but in bands that stay in the cache, and the full-size picture
    // is neither stored nor read again by the painter.
    bool Decode(const uint8_t *data, size_t size, DecodedPicture &out, int coverWidth,
                int coverHeight, int paneWidth, int paneHeight);

    // The decoder runs on the window thread, so what one picture may cost is bounded. Larger
    // pictures are refused: four times the largest the cameras send (1280 x 1024), so a
    // corrupt header can neither ask for hundreds of megabytes nor cost a long decode.
    static constexpr int64_t kMaxPixels = 2560LL * 2048LL;
    // A progressive picture is decoded scan by scan, each a pass over the whole picture, and
    // its scans may repeat without end. libjpeg-turbo's own TurboJPEG API stops at this many
    // when asked to limit scans; a camera's baseline picture has one to three.
    static constexpr int kMaxScans = 500;
    // Cap on libjpeg's own working memory (a progressive picture keeps all its coefficients).
    static constexpr long kMaxLibraryMemory = 128L * 1024 * 1024;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tavlin
