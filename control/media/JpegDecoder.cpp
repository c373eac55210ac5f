// SPDX-License-Identifier: MIT
#include "JpegDecoder.h"

#include "JpegErrorGuard.h"
#include "MediaLog.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

namespace tavlin
{

namespace
{

// For each of the `to` target pixels of a nearest-pixel stretch, the source pixel (of `from`) it
// shows. This is the raster engine's rule: a 16.16 fixed-point step, starting from the middle
// of the first target pixel and rounding a source position on a pixel's edge down.
void StretchSources(int from, int to, std::vector<int> &sources)
{
    const auto step = static_cast<uint32_t>(65536.0 / (double(to) / double(from)));
    const auto first = static_cast<uint32_t>(std::ceil(0.5 * step)) - 1;
    sources.resize(size_t(to));
    for (int i = 0; i < to; ++i)
        sources[size_t(i)] = std::min(from - 1, int((first + uint32_t(i) * step) >> 16));
}

// Rows read from the library at a time when picking: small enough to stay in the cache, large
// enough that libjpeg-turbo takes its fast path (with 16 or fewer it was 14 % slower here).
constexpr int kBandRows = 64;

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct cinfo{};
    jpegguard::ErrorManager err{};
    jpeg_progress_mgr progress{};
    DecodedPicture scratch;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> band; // the rows being picked from
    std::vector<int> sourceColumns;
    std::vector<int> sourceRows;

    // Read the started decompression into `pic` and set its size.
    void ReadWhole(DecodedPicture &pic);
    void ReadPicked(DecodedPicture &pic, int paneWidth, int paneHeight);
};

void JpegDecoder::State::ReadWhole(DecodedPicture &pic)
{
    const auto height = size_t(cinfo.output_height);
    const size_t line = (size_t(cinfo.output_width) * size_t(cinfo.output_components) + 3) / 4 * 4;
    pic.pixels.resize(line * height);
    rows.resize(height);
    for (size_t y = 0; y < height; ++y)
        rows[y] = pic.pixels.data() + y * line;
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
    pic.width = int(cinfo.output_width);
    pic.height = int(height);
    pic.bytesPerLine = int(line);
}

void JpegDecoder::State::ReadPicked(DecodedPicture &pic, int paneWidth, int paneHeight)
{
    const int components = cinfo.output_components; // 4 (BGRA) or 1 (grey)
    const size_t bandLine = (size_t(cinfo.output_width) * size_t(components) + 3) / 4 * 4;
    const size_t outLine = (size_t(paneWidth) * size_t(components) + 3) / 4 * 4;
    band.resize(bandLine * kBandRows);
    rows.resize(kBandRows);
    for (size_t y = 0; y < kBandRows; ++y)
        rows[y] = band.data() + y * bandLine;
    pic.pixels.resize(outLine * size_t(paneHeight));
    StretchSources(int(cinfo.output_width), paneWidth, sourceColumns);
    StretchSources(int(cinfo.output_height), paneHeight, sourceRows);

    int next = 0; // the next pane row to fill; the rows it shows come in order
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int read = int(jpeg_read_scanlines(&cinfo, rows.data(), kBandRows));
        for (; next < paneHeight && sourceRows[size_t(next)] < first + read; ++next) {
            const uint8_t *in = rows[size_t(sourceRows[size_t(next)] - first)];
            uint8_t *out = pic.pixels.data() + size_t(next) * outLine;
            if (components == 4) {
                for (const int x : sourceColumns) {
                    std::memcpy(out, in + size_t(x) * 4, 4);
                    out += 4;
                }
            } else {
                for (const int x : sourceColumns)
                    *out++ = in[x];
            }
        }
    }
    pic.width = paneWidth;
    pic.height = paneHeight;
    pic.bytesPerLine = int(outLine);
}

JpegDecoder::JpegDecoder() : m_state(std::make_unique<State>())
{
    jpeg_decompress_struct &cinfo = m_state->cinfo;
    jpegguard::Install(cinfo, m_state->err);
    // Creation only fails on an out-of-memory or a library version mismatch; both are fatal
    // errors and must not end the process either.
    if (setjmp(m_state->err.jump) != 0) {
        qCCritical(lcMedia) << "libjpeg decompressor could not be created";
        m_state.reset();
        return;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    m_state->progress.progress_monitor = jpegguard::LimitScans;
    cinfo.progress = &m_state->progress;
}

JpegDecoder::~JpegDecoder()
{
    if (m_state)
        jpeg_destroy_decompress(&m_state->cinfo);
}

bool JpegDecoder::Decode(const uint8_t *data, size_t size, DecodedPicture &out)
{
    return Decode(data, size, out, 0, 0);
}

bool JpegDecoder::Decode(const uint8_t *data, size_t size, DecodedPicture &out, int coverWidth,
                         int coverHeight)
{
    return Decode(data, size, out, coverWidth, coverHeight, 0, 0);
}

// Everything below the setjmp point is plain data, so the longjmp skips no destructor.
bool JpegDecoder::Decode(const uint8_t *data, size_t size, DecodedPicture &out, int coverWidth,
                         int coverHeight, int paneWidth, int paneHeight)
{
    if (!m_state || data == nullptr || size == 0)
        return false;
    State &s = *m_state;
    jpeg_decompress_struct &cinfo = s.cinfo;

    if (setjmp(s.err.jump) != 0) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    bool grey = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        grey = true;
        cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_BGRA;
        break;
    default:
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    const int64_t pixels = int64_t(cinfo.image_width) * int64_t(cinfo.image_height);
    if (pixels <= 0 || pixels > kMaxPixels) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    // The library rounds a scaled size up, so a scale covers the area when the rounded-up
    // quotient does.
    const auto covers = [&](unsigned denom) {
        return (cinfo.image_width + denom - 1) / denom >= unsigned(std::max(coverWidth, 1)) &&
               (cinfo.image_height + denom - 1) / denom >= unsigned(std::max(coverHeight, 1));
    };
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (coverWidth > 0 && coverHeight > 0) {
        for (const unsigned denom : {8u, 4u, 2u}) {
            if (covers(denom)) {
                cinfo.scale_denom = denom;
                break;
            }
        }
    }
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    DecodedPicture &pic = s.scratch;
    const bool pick = paneWidth > 0 && paneHeight > 0 && paneWidth <= width &&
                      paneHeight <= height && (paneWidth < width || paneHeight < height);
    if (pick)
        s.ReadPicked(pic, paneWidth, paneHeight);
    else
        s.ReadWhole(pic);
    jpeg_finish_decompress(&cinfo);

    pic.grey = grey;
    pic.picked = pick;
    pic.scaleDenom = int(cinfo.scale_denom);
    // The caller's previous buffer becomes the next scratch buffer: no allocation once the
    // picture size is stable.
    std::swap(out, pic);
    return true;
}

} // namespace tavlin
