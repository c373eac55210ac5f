// SPDX-License-Identifier: MIT
#include "JpegPictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace
{

struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// The library's default fatal exit calls exit(): jump back into decode instead.
[[noreturn]] void fatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// A picture cut short would be shown with a grey lower part: treat it as damaged. Other
// warnings stay quiet rather than going to stderr for every picture.
void emitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        fatalError(cinfo);
}

void outputMessage(j_common_ptr) {}

// A progressive picture's scans may repeat without end; a camera's have one to three.
constexpr int kMaxScans = 500;

void limitScans(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        fatalError(cinfo);
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = fatalError;
        err.pub.emit_message = emitMessage;
        err.pub.output_message = outputMessage;
        jpeg_create_decompress(&cinfo);
        progress.progress_monitor = limitScans;
        cinfo.progress = &progress;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

// Everything that may longjmp lives here, with no object that needs its destructor run:
// the image is created before the first call that can fail after it.
bool decodeInto(Decompressor &d, const QByteArray &jpeg, QSize fit, QImage &out)
{
    jpeg_decompress_struct &cinfo = d.cinfo;
    if (setjmp(d.err.jump) != 0)
        return false;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) > JpegPictureDecoder::kMaxPixels)
        return false;
    if (fit.isValid()) {
        // The size the view shows the picture at, its shape kept.
        const QSize shown =
            QSize(int(cinfo.image_width), int(cinfo.image_height)).scaled(fit, Qt::KeepAspectRatio);
        for (const unsigned denom : {8U, 4U, 2U}) {
            if (cinfo.image_width / denom >= unsigned(shown.width()) &&
                cinfo.image_height / denom >= unsigned(shown.height())) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = denom;
                break;
            }
        }
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    out = QImage(int(cinfo.output_width), int(cinfo.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out.isNull())
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

QImage JpegPictureDecoder::decode(const QByteArray &jpeg, QSize fit) const
{
    if (jpeg.isEmpty())
        return {};
    auto d = std::make_unique<Decompressor>();
    QImage out;
    if (!decodeInto(*d, jpeg, fit, out))
        return {};
    return out;
}
