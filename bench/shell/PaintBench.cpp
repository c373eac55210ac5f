// SPDX-License-Identifier: MIT
// Decode + paint of one camera picture into a pane of the picture's own size, against
// libjpeg-turbo decoding the same bytes on its own, in the same run.

#include "FrameRenderer.h"
#include "PicturePane.h"

#include <QApplication>
#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <setjmp.h>

using namespace tavlin;

namespace
{

QByteArray picture640()
{
    vxsim::FrameRenderer renderer;
    vxsim::FrameRenderer::Picture picture;
    picture.width = 640;
    picture.height = 480;
    picture.sequence = 42;
    picture.caption = "BENCH";
    const std::vector<uint8_t> jpeg = renderer.render(picture);
    return QByteArray(reinterpret_cast<const char *>(jpeg.data()),
                      static_cast<qsizetype>(jpeg.size()));
}

QByteArray pictureFromEnvironment()
{
    QFile file(qEnvironmentVariable("VARNEX_BENCH_PICTURE"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : picture640();
}

const QByteArray &jpeg()
{
    static const QByteArray bytes = pictureFromEnvironment();
    return bytes;
}

// The library's own decode: default settings, four bytes per pixel as the pane keeps them.
void BM_TurboDecode(benchmark::State &state)
{
    std::vector<uint8_t> pixels(640 * 480 * 4);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    for (auto _ : state) {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg().constData()),
                     static_cast<unsigned long>(jpeg().size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + cinfo.output_scanline * cinfo.output_width * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    jpeg_destroy_decompress(&cinfo);
}
BENCHMARK(BM_TurboDecode)->Unit(benchmark::kMicrosecond);

// The control's decoder alone (what DecodeAndPaint spends before painting).
void BM_ControlDecode(benchmark::State &state)
{
    JpegDecoder decoder;
    DecodedPicture picture;
    for (auto _ : state) {
        if (!decoder.Decode(reinterpret_cast<const uint8_t *>(jpeg().constData()),
                            static_cast<size_t>(jpeg().size()), picture))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK(BM_ControlDecode)->Unit(benchmark::kMicrosecond);

// What the control does per picture: decode into the pane, then paint the pane (stretch,
// overlay text) into an off-screen buffer of the pane's size.
void DecodeAndPaint(benchmark::State &state, QSize size, bool decodeAtShownSize)
{
    tavlin::PicturePane pane(0, nullptr);
    pane.resize(size);
    pane.show(); // a hidden pane would not decode
    pane.SetDecodeAtShownSize(decodeAtShownSize);
    pane.SetOverlayText(QStringLiteral("GATE  2004-12-8  14:05:09"));
    JpegDecoder decoder;
    QImage buffer(size, QImage::Format_RGB32);
    for (auto _ : state) {
        if (!pane.ShowPicture(jpeg(), decoder))
            state.SkipWithError("decode failed");
        QPainter painter(&buffer);
        pane.PaintContent(painter);
    }
}

void BM_DecodeAndPaint(benchmark::State &state)
{
    DecodeAndPaint(state, QSize(640, 480), false);
}
BENCHMARK(BM_DecodeAndPaint)->Unit(benchmark::kMicrosecond);

// Painting alone, for its share of the total.
void BM_PaintOnly(benchmark::State &state)
{
    tavlin::PicturePane pane(0, nullptr);
    pane.resize(640, 480);
    pane.show();
    pane.SetOverlayText(QStringLiteral("GATE  2004-12-8  14:05:09"));
    JpegDecoder decoder;
    pane.ShowPicture(jpeg(), decoder);
    QImage buffer(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&buffer);
        pane.PaintContent(painter);
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMicrosecond);

// Every picture of the sixteen-camera window (panes of 320 x 240) with its overlay text: the
// picture decoded at full size, of which the pane keeps the pixels its stretch shows, or
// decoded at the pane's size (DecodeAtShownSize), then painted. The picture comes from
// $VARNEX_BENCH_PICTURE when set (a photo-like camera picture), else the simulator's.
void BM_GridPanePicture(benchmark::State &state)
{
    DecodeAndPaint(state, QSize(320, 240), state.range(0) != 0);
}
BENCHMARK(BM_GridPanePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same in a sixteenth of the picture: a pane of a 4 x 4 grid at 640 x 480.
void BM_PaintQuarterPane(benchmark::State &state)
{
    tavlin::PicturePane pane(0, nullptr);
    pane.resize(160, 120);
    pane.show();
    JpegDecoder decoder;
    pane.ShowPicture(jpeg(), decoder);
    QImage buffer(160, 120, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&buffer);
        pane.PaintContent(painter);
    }
}
BENCHMARK(BM_PaintQuarterPane)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
