// SPDX-License-Identifier: MIT
#include "JpegDecoder.h"

#include "MediaLog.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

namespace tavlin
{

namespace
{

struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// The library's default fatal exit calls exit(): jump back into Decode instead.
[[noreturn]] void FatalError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings would go to stderr for every damaged camera picture. A picture cut short is
// treated as corrupt: the library would fill its lower part with grey, and showing that
// in place of the last good picture looks like a broken camera.
void EmitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF)
            FatalError(cinfo);
    }
}

void OutputMessage(j_common_ptr) {}

// Called between the input steps of a picture, also while a progressive picture's scans are
// read in jpeg_start_decompress.
void LimitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegDecoder::kMaxScans)
        FatalError(cinfo);
}

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    DecodedPicture scratch;
    std::vector<JSAMPROW> rows;
};

JpegDecoder::JpegDecoder() : m_state(std::make_unique<State>())
{
    jpeg_decompress_struct &cinfo = m_state->cinfo;
    cinfo.err = jpeg_std_error(&m_state->err.pub);
    m_state->err.pub.error_exit = FatalError;
    m_state->err.pub.emit_message = EmitMessage;
    m_state->err.pub.output_message = OutputMessage;
    // Creation only fails on an out-of-memory or a library version mismatch; both are fatal
    // errors and must not end the process either.
    if (setjmp(m_state->err.jump) != 0) {
        qCCritical(lcMedia) << "libjpeg decompressor could not be created";
        m_state.reset();
        return;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    m_state->progress.progress_monitor = LimitScans;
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

// Everything below the setjmp point is plain data, so the longjmp skips no destructor.
bool JpegDecoder::Decode(const uint8_t *data, size_t size, DecodedPicture &out, int coverWidth,
                         int coverHeight)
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
    const int bytesPerLine = (width * cinfo.output_components + 3) / 4 * 4;
    DecodedPicture &pic = s.scratch;
    pic.pixels.resize(size_t(bytesPerLine) * size_t(height));
    s.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        s.rows[size_t(y)] = pic.pixels.data() + size_t(y) * size_t(bytesPerLine);
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, s.rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
    jpeg_finish_decompress(&cinfo);

    pic.width = width;
    pic.height = height;
    pic.bytesPerLine = bytesPerLine;
    pic.grey = grey;
    pic.scaleDenom = int(cinfo.scale_denom);
    // The caller's previous buffer becomes the next scratch buffer: no allocation once the
    // picture size is stable.
    std::swap(out, pic);
    return true;
}

} // namespace tavlin
