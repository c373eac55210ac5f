// SPDX-License-Identifier: MIT
#include "JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace tavlin
{
namespace
{

// `manager` must be the first member: libjpeg only holds a pointer to it, and OnError casts that
// pointer back to the whole ErrorExit.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's own exit ends the process; ours jumps back to the encoder.
[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->jump, 1);
}

} // namespace

std::vector<uint8_t> JpegEncoder::EncodeBgrx(const uint8_t *pixels, int width, int height,
                                             int bytesPerLine, int quality)
{
    // Each row must hold at least 4 bytes per pixel, as the BGRX input needs.
    if (pixels == nullptr || width <= 0 || height <= 0 || bytesPerLine < width * 4)
        return {};
    jpeg_compress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    // jpeg_mem_dest allocates and grows this buffer itself and sets `size` when compression
    // finishes; it is freed here with std::free on both paths.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor lives between here and a longjmp back.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    // TRUE keeps quantisation values within baseline limits, so the result stays a baseline JPEG.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them, so the caller's pixels are not
        // changed.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(info.next_scanline) *
                                                         static_cast<size_t>(bytesPerLine));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before the libjpeg buffer is freed.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace tavlin
