// SPDX-License-Identifier: MIT
// Decoding time of one camera picture: the control decodes every picture it shows on the
// window thread, so this bounds how many pictures a second sixteen controls can show.
#include "JpegDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace tavlin;

namespace
{

// Makes a grey or RGB picture of the given size at quality 75. Each byte is its pixel's column
// plus the row plus noise below 24, masked to one byte, so column 10, row 5 and noise 3 give 18.
// The fixed seed gives the same picture on every call.
std::vector<uint8_t> Encode(int width, int height, bool grey)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int comps = grey ? 1 : 3;
    std::vector<uint8_t> row(size_t(width * comps));
    unsigned seed = 7;
    while (cinfo.next_scanline < cinfo.image_height) {
        for (auto &v : row) {
            seed = seed * 1103515245U + 12345U;
            v = uint8_t(
                ((&v - row.data()) / comps + int(cinfo.next_scanline) + int((seed >> 16) % 24)) &
                0xFF);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> jpeg(out, out + outSize);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return jpeg;
}

void BM_Decode(benchmark::State &state)
{
    const auto jpeg = Encode(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    JpegDecoder decoder;
    DecodedPicture picture;
    // decoder and picture are reused across iterations, so after the first pass the timing covers
    // decoding into an existing DecodedPicture. Bytes processed count the compressed input.
    for (auto _ : state) {
        if (!decoder.Decode(jpeg.data(), jpeg.size(), picture))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jpeg.size()));
}

// Four cases with arguments named w, h and grey, reported in milliseconds. grey 1 encodes one
// channel instead of three.
BENCHMARK(BM_Decode)
    ->ArgNames({"w", "h", "grey"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1280, 1024, 0})
    ->Args({320, 240, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
