// SPDX-License-Identifier: MIT
#include "FrameRenderer.h"

#include "StreetScene.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <jpeglib.h>

namespace vxsim
{

namespace
{

// 5 x 7 glyphs, one byte per row, bit 4 is the leftmost column.
struct Glyph {
    char ch;
    std::array<uint8_t, 7> rows;
};

// Searched linearly by findGlyph; a character missing here draws as an empty cell on the text
// band.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
};

// Lower-case letters are folded to upper case first, so lower-case captions print. Anything else
// not in kFont gives null.
const Glyph *findGlyph(char ch)
{
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<char>(ch - 'a' + 'A');
    for (const Glyph &glyph : kFont) {
        if (glyph.ch == ch)
            return &glyph;
    }
    return nullptr; // a blank
}

struct Rgb {
    uint8_t r, g, b;
};

// Eight bar colours, indexed by bar number modulo 8.
constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// Draws into the renderer's own pixel buffer: rows of width × components bytes, no padding, with 1
// component (grey) or 3 (RGB).
class Canvas
{
public:
    Canvas(std::vector<uint8_t> &pixels, int width, int height, int components)
        : m_pixels(pixels), m_width(width), m_height(height), m_components(components)
    {
    }

    // Clips to the canvas, so text or boxes partly off the picture are cut, and a zero or negative
    // size draws nothing.
    void fillRect(int x, int y, int w, int h, Rgb colour)
    {
        const int x0 = std::max(x, 0), x1 = std::min(x + w, m_width);
        const int y0 = std::max(y, 0), y1 = std::min(y + h, m_height);
        for (int row = y0; row < y1; ++row) {
            for (int col = x0; col < x1; ++col)
                put(col, row, colour);
        }
    }

    // Text in scaled 5 x 7 glyphs on a dark band, so it stays readable over the bars.
    void drawText(int x, int y, const std::string &text, int scale)
    {
        // Each character takes 5 columns plus one of space. The band starts one scale unit above
        // and left and is 9 units tall, a margin around the 7 rows. Example at scale 2, "AB": a
        // band 26 × 18 from (x-2, y-2).
        const int advance = 6 * scale;
        fillRect(x - scale, y - scale, static_cast<int>(text.size()) * advance + scale, 9 * scale,
                 {0, 0, 0});
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph *glyph = findGlyph(text[i]);
            if (!glyph)
                continue;
            const int gx = x + static_cast<int>(i) * advance;
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // 0x10 >> col tests bits 4 down to 0, left to right; each set bit becomes a
                    // scale × scale square.
                    if (glyph->rows[row] & (0x10 >> col))
                        fillRect(gx + col * scale, y + row * scale, scale, scale, {255, 255, 255});
                }
            }
        }
    }

    std::vector<uint8_t> &pixels() { return m_pixels; }

private:
    // No bounds check: all drawing comes through fillRect, which clips first.
    void put(int x, int y, Rgb colour)
    {
        uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * m_components];
        if (m_components == 1) {
            // The weights add up to 256, so the shift gives a weighted average: white (255, 255,
            // 255) stays 255.
            p[0] = static_cast<uint8_t>((colour.r * 77 + colour.g * 150 + colour.b * 29) >> 8);
        } else {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }

    // A reference to the renderer's buffer; the canvas lives only inside render().
    std::vector<uint8_t> &m_pixels;
    int m_width, m_height, m_components;
};

// The host's local wall-clock time with milliseconds, not the camera's clock. tm_year counts from
// 1900 and tm_mon from 0, hence the corrections.
std::string clockText()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  now.tv_nsec / 1000000);
    return text;
}

// Colour bars sliding sideways (one row built, copied down the picture) and a box bouncing down
// and up, so that motion is visible even on a grey picture.
void drawTestPattern(Canvas &canvas, int width, int height, size_t stride, uint64_t sequence)
{
    // Only the first row is drawn pixel by pixel; the copies below make every row identical before
    // the box is drawn.
    std::vector<uint8_t> &pixels = canvas.pixels();
    const int barWidth = std::max(width / 8, 1);
    // The bars move 4 pixels per picture and wrap at the width. Example: width 640 gives 80-pixel
    // bars; at sequence 10 the shift is 40, so x = 40 already starts bar 1.
    const int shift = static_cast<int>((sequence * 4) % static_cast<uint64_t>(width));
    canvas.fillRect(0, 0, width, 1, {0, 0, 0});
    for (int x = 0; x < width; ++x) {
        const Rgb colour = kBars[((x + shift) / barWidth) % 8];
        canvas.fillRect(x, 0, 1, 1, colour);
    }
    // stride is the row length in bytes, so each copy repeats row 0 exactly.
    for (int y = 1; y < height; ++y)
        std::memcpy(&pixels[y * stride], &pixels[0], stride);

    // The box is at least 4 pixels. A travel of at least 1 keeps the modulo below from dividing by
    // zero.
    const int box = std::max(height / 8, 4);
    const int travel = std::max(height - box, 1);
    // step runs over [0, 2 × travel): the box goes down 3 pixels per picture, then back up.
    // Example: height 480 gives a 60-pixel box and travel 420; sequence 150 gives step 450, so
    // boxY 390 on the way up.
    const int step = static_cast<int>((sequence * 3) % (2 * travel));
    const int boxY = step < travel ? step : 2 * travel - step;
    canvas.fillRect(width / 2 - box / 2, boxY, box, box, {255, 128, 0});
}

} // namespace

// libjpeg state kept between pictures. The error exit jumps back into encode(): libjpeg must
// never end the process, and no C++ object lives in the frames it jumps over.
struct FrameRenderer::Encoder {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf failure{};
    // Points at the caller's result while encode() runs; the destination callbacks grow and trim
    // that vector.
    std::vector<uint8_t> *out = nullptr;

    Encoder()
    {
        cinfo.err = jpeg_std_error(&errors);
        // A lambda without captures becomes the plain function pointer libjpeg wants. It jumps
        // back to the setjmp in encode(), since libjpeg's default exit ends the process.
        errors.error_exit = [](j_common_ptr common) {
            auto *self = reinterpret_cast<Encoder *>(common->client_data);
            std::longjmp(self->failure, 1);
        };
        // libjpeg's messages are dropped.
        errors.output_message = [](j_common_ptr) {};
        jpeg_create_compress(&cinfo);
        cinfo.client_data = this;
        // Output starts in a 64 KiB buffer inside the result vector.
        destination.init_destination = [](j_compress_ptr c) {
            auto *self = static_cast<Encoder *>(c->client_data);
            self->out->resize(64 * 1024);
            c->dest->next_output_byte = self->out->data();
            c->dest->free_in_buffer = self->out->size();
        };
        // libjpeg calls this when the buffer is full, so all of it is used. Doubling gives 64,
        // 128, 256 KiB and so on. The pointer is rebased because resize can move the data.
        destination.empty_output_buffer = [](j_compress_ptr c) -> boolean {
            auto *self = static_cast<Encoder *>(c->client_data);
            const size_t used = self->out->size();
            self->out->resize(used * 2);
            c->dest->next_output_byte = self->out->data() + used;
            c->dest->free_in_buffer = self->out->size() - used;
            return TRUE;
        };
        // Trims the unused tail, so the result holds exactly the bytes written.
        destination.term_destination = [](j_compress_ptr c) {
            auto *self = static_cast<Encoder *>(c->client_data);
            self->out->resize(self->out->size() - c->dest->free_in_buffer);
        };
        cinfo.dest = &destination;
    }
    ~Encoder() { jpeg_destroy_compress(&cinfo); }

    bool encode(const uint8_t *pixels, int width, int height, bool grey, int quality,
                const uint8_t *app1, unsigned app1Size, std::vector<uint8_t> &result)
    {
        out = &result;
        // setjmp returns nonzero when the error exit jumps back. The abort resets cinfo so the
        // same encoder can start the next picture, and the cleared result tells render's caller
        // that encoding failed.
        if (setjmp(failure)) {
            jpeg_abort_compress(&cinfo);
            result.clear();
            return false;
        }
        cinfo.image_width = static_cast<JDIMENSION>(width);
        cinfo.image_height = static_cast<JDIMENSION>(height);
        cinfo.input_components = grey ? 1 : 3;
        cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // Quality is clamped to libjpeg's 1..100. TRUE forces baseline-compatible quantisation
        // tables.
        jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
        // The fast integer DCT, trading some accuracy for speed.
        cinfo.dct_method = JDCT_IFAST;
        // The camera's pictures carry their APP1 segment first; JFIF follows it.
        cinfo.write_JFIF_header = FALSE;
        jpeg_start_compress(&cinfo, TRUE);
        // Markers may be written only between jpeg_start_compress and the first scanline. Written
        // in this order, APP1 comes directly after the start-of-image marker.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1, app1Size);
        // Written by hand, because the JFIF header was turned off so that it follows APP1.
        static const uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        jpeg_write_marker(&cinfo, JPEG_APP0, kJfif, sizeof kJfif);
        const size_t stride = static_cast<size_t>(width) * (grey ? 1 : 3);
        while (cinfo.next_scanline < cinfo.image_height) {
            // JSAMPROW is non-const; libjpeg only reads the row. One row of stride bytes per call,
            // matching m_pixels' layout.
            auto *row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        return true;
    }
};

// The renderer owns the Encoder.
FrameRenderer::FrameRenderer() : m_encoder(std::make_unique<Encoder>()) {}

// Defined here, where Encoder is a complete type, as unique_ptr's deleter requires.
FrameRenderer::~FrameRenderer() = default;

std::vector<uint8_t> FrameRenderer::render(const Picture &picture)
{
    // At least 16 × 16: a request of 0 × 0 still gives a 16 × 16 picture.
    const int width = std::max(picture.width, 16);
    const int height = std::max(picture.height, 16);
    const int components = picture.grey ? 1 : 3;
    const size_t stride = static_cast<size_t>(width) * components;
    // The buffer is kept between pictures; resize reallocates only when a larger picture is
    // needed.
    m_pixels.resize(stride * height);

    Canvas canvas(m_pixels, width, height, components);
    // The street scene draws straight into the buffer; the test pattern goes through the canvas.
    if (picture.scene)
        StreetScene::draw(m_pixels, width, height, components, picture.sequence,
                          picture.crossingMs);
    else
        drawTestPattern(canvas, width, height, stride, picture.sequence);

    if (picture.text) {
        // Scale 1 up to 639 pixels wide, 2 from 640, 3 from 960. At width 640 the clock line
        // starts at (8, 8) and the caption at (8, 28); their 18-pixel bands leave 2 pixels between
        // them.
        const int scale = std::max(1, width / 320);
        canvas.drawText(4 * scale, 4 * scale, clockText(), scale);
        canvas.drawText(4 * scale, 14 * scale,
                        picture.caption + " " + std::to_string(picture.sequence), scale);
    }

    // The APP1 payload is the tag with its terminating NUL, then the sequence as 8 big-endian
    // bytes: 14 bytes in all. Sequence 258 ends in bytes 1, 2.
    std::vector<uint8_t> app1(kApp1Tag, kApp1Tag + std::strlen(kApp1Tag) + 1);
    for (int i = 7; i >= 0; --i)
        app1.push_back(static_cast<uint8_t>(picture.sequence >> (i * 8)));

    std::vector<uint8_t> jpeg;
    // encode's result is not checked: on failure it clears jpeg, so render returns an empty
    // vector.
    m_encoder->encode(m_pixels.data(), width, height, picture.grey, picture.jpegQuality,
                      app1.data(), static_cast<unsigned>(app1.size()), jpeg);
    return jpeg;
}

} // namespace vxsim
