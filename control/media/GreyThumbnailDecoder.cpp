// SPDX-License-Identifier: MIT
#include "GreyThumbnailDecoder.h"

#include "JpegDecoder.h"
#include "JpegErrorGuard.h"
#include "MediaLog.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace tavlin
{

// Lives behind a pointer so the header needs no libjpeg types; `rows` keeps its capacity from
// picture to picture.
struct GreyThumbnailDecoder::State {
    jpeg_decompress_struct cinfo{};
    jpegguard::ErrorManager err{};
    jpeg_progress_mgr progress{};
    std::vector<JSAMPROW> rows;
};

GreyThumbnailDecoder::GreyThumbnailDecoder() : m_state(std::make_unique<State>())
{
    jpeg_decompress_struct &cinfo = m_state->cinfo;
    // The error manager goes in before anything that can fail, so that jpeg_create_decompress
    // jumps back here instead of calling exit().
    jpegguard::Install(cinfo, m_state->err);
    // Armed before jpeg_create_decompress, the only call here that can raise a fatal error. On
    // failure the state is dropped, so Decode returns false and the destructor skips
    // jpeg_destroy_decompress.
    if (setjmp(m_state->err.jump) != 0) {
        qCCritical(lcMedia) << "libjpeg decompressor could not be created";
        m_state.reset();
        return;
    }
    jpeg_create_decompress(&cinfo);
    // The same working-memory cap and scan limit as the window thread's decoder, so both refuse
    // the same pictures.
    cinfo.mem->max_memory_to_use = JpegDecoder::kMaxLibraryMemory;
    m_state->progress.progress_monitor = jpegguard::LimitScans;
    cinfo.progress = &m_state->progress;
}

GreyThumbnailDecoder::~GreyThumbnailDecoder()
{
    if (m_state)
        jpeg_destroy_decompress(&m_state->cinfo);
}

// Everything below the setjmp point is plain data, so the longjmp skips no destructor.
bool GreyThumbnailDecoder::Decode(const uint8_t *data, size_t size, GreyThumbnail &out)
{
    if (!m_state || data == nullptr || size == 0)
        return false;
    State &s = *m_state;
    jpeg_decompress_struct &cinfo = s.cinfo;
    // Re-armed on every call: the constructor's jump buffer is stale once that frame has returned.
    // jpeg_abort_decompress leaves the object ready for the next picture, so one decoder serves
    // every call.
    if (setjmp(s.err.jump) != 0) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    // 64-bit so the product of two large header dimensions cannot overflow before the size check.
    const int64_t pixels = int64_t(cinfo.image_width) * int64_t(cinfo.image_height);
    const bool knownColours = cinfo.jpeg_color_space == JCS_GRAYSCALE ||
                              cinfo.jpeg_color_space == JCS_YCbCr ||
                              cinfo.jpeg_color_space == JCS_RGB;
    if (!knownColours || pixels <= 0 || pixels > JpegDecoder::kMaxPixels) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    // From YCbCr the grey is the luma plane as it stands: the colour planes are not decoded.
    cinfo.out_color_space = JCS_GRAYSCALE;
    // At 1/8 the library rounds up: 1280 x 1024 gives 160 x 128, and 1281 x 1024 gives 161 x 128.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);

    out.width = int32_t(cinfo.output_width);
    out.height = int32_t(cinfo.output_height);
    const auto width = size_t(out.width);
    const auto height = size_t(out.height);
    // The vectors keep their capacity, so pictures of an unchanged size reallocate nothing.
    out.pixels.resize(width * height);
    s.rows.resize(height);
    for (size_t y = 0; y < height; ++y)
        s.rows[y] = out.pixels.data() + y * width;
    // jpeg_read_scanlines may return fewer rows than asked, so the loop resumes at output_scanline
    // until every row is in.
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, s.rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace tavlin
