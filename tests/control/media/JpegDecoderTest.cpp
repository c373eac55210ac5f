// SPDX-License-Identifier: MIT
#include "JpegDecoder.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavlin;

namespace
{

// One picture shape to encode and decode. `grey` asks for one byte per pixel instead of four, and
// `progressive` asks for a multi-scan encoding rather than a single baseline scan.
struct DecodeCase {
    const char *name;
    int width;
    int height;
    bool grey;
    bool progressive;
};

class JpegDecoderCases : public testing::TestWithParam<DecodeCase>
{
};

// Decodes a generated picture and checks its shape. The stride must be a multiple of 4 and no
// narrower than a row of pixels. The buffer must hold exactly stride times height bytes, so the
// last row has its padding too.
TEST_P(JpegDecoderCases, decodes_rows_top_down_in_painter_layout)
{
    const DecodeCase c = GetParam();
    // The trailing 200 becomes the blue level checked below. The 95 is passed through as given.
    const Bytes jpeg = EncodeJpeg(c.width, c.height, c.grey, c.progressive, 95, 200);
    JpegDecoder decoder;
    DecodedPicture pic;
    ASSERT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), pic));
    EXPECT_EQ(pic.width, c.width);
    EXPECT_EQ(pic.height, c.height);
    EXPECT_EQ(pic.grey, c.grey);
    // Colour pixels take four bytes (three colours and alpha), and grey pixels take one.
    const int bpp = c.grey ? 1 : 4;
    EXPECT_EQ(pic.bytesPerLine % 4, 0);
    EXPECT_GE(pic.bytesPerLine, c.width * bpp);
    ASSERT_EQ(pic.pixels.size(), size_t(pic.bytesPerLine) * size_t(c.height));

    // Bottom-right pixel: red and green near full, blue the seed, alpha opaque; the top-left
    // one dark. Proves orientation and byte order, within JPEG's tolerance.
    const uint8_t *last =
        pic.pixels.data() + size_t(c.height - 1) * size_t(pic.bytesPerLine) + (c.width - 1) * bpp;
    const uint8_t *first = pic.pixels.data();
    if (c.grey) {
        // Expected levels come from integer arithmetic. At width 177 the last column gives 255 *
        // 176 / 177 = 253. The tolerance of 12 absorbs JPEG's loss at quality 95.
        EXPECT_NEAR(last[0], 255 * (c.width - 1) / c.width, 12);
        EXPECT_NEAR(first[0], 0, 12);
    } else {
        // Colour pixels lie in memory as blue, green, red, alpha. So index 2 is red, index 1
        // green, index 0 blue and index 3 alpha.
        EXPECT_NEAR(last[2], 255 * (c.width - 1) / c.width, 12);   // red
        EXPECT_NEAR(last[1], 255 * (c.height - 1) / c.height, 12); // green
        EXPECT_NEAR(last[0], 200, 12);                             // blue
        EXPECT_EQ(last[3], 0xFF);
        EXPECT_NEAR(first[2], 0, 12);
        EXPECT_NEAR(first[1], 0, 12);
    }
}

// A 175-wide grey row is 175 bytes and must pad to a stride of 176. A 177-wide colour row is
// already 708 bytes, a multiple of 4. The progressive case goes through the multi-scan path.
INSTANTIATE_TEST_SUITE_P(
    JpegDecoder, JpegDecoderCases,
    testing::Values(DecodeCase{"colour_640x480", 640, 480, false, false},
                    DecodeCase{"colour_odd_width_177x145", 177, 145, false, false},
                    DecodeCase{"grey_odd_width_175x99", 175, 99, true, false},
                    DecodeCase{"progressive_352x288", 352, 288, false, true}),
    [](const testing::TestParamInfo<DecodeCase> &row) { return row.param.name; });

// `make` builds each bad input fresh. The case lambdas capture nothing, so they convert to this
// plain function pointer.
struct CorruptCase {
    const char *name;
    Bytes (*make)();
};

class JpegDecoderCorrupt : public testing::TestWithParam<CorruptCase>
{
};

// A good decode first gives `pic` real content. A failed decode must leave its size and pixel
// bytes exactly as they were, and a later good decode must still succeed.
TEST_P(JpegDecoderCorrupt, fails_and_keeps_the_last_good_picture)
{
    JpegDecoder decoder;
    DecodedPicture pic;
    const Bytes good = EncodeJpeg(320, 240);
    ASSERT_TRUE(decoder.Decode(good.data(), good.size(), pic));
    const DecodedPicture before = pic;

    const Bytes bad = GetParam().make();
    EXPECT_FALSE(decoder.Decode(bad.data(), bad.size(), pic));
    EXPECT_EQ(pic.width, before.width);
    EXPECT_EQ(pic.height, before.height);
    EXPECT_EQ(pic.pixels, before.pixels);

    // The decoder is still usable afterwards.
    const Bytes next = EncodeJpeg(160, 120);
    EXPECT_TRUE(decoder.Decode(next.data(), next.size(), pic));
    EXPECT_EQ(pic.width, 160);
}

INSTANTIATE_TEST_SUITE_P(
    JpegDecoder, JpegDecoderCorrupt,
    testing::Values(CorruptCase{"not_a_jpeg", [] { return Bytes(5000, 0x42); }},
                    CorruptCase{"only_soi",
                                [] {
                                    return Bytes{0xFF, 0xD8};
                                }},
                    CorruptCase{"cut_in_the_middle",
                                [] {
                                    Bytes b = EncodeJpeg(640, 480);
                                    b.resize(b.size() / 2);
                                    return b;
                                }},
                    CorruptCase{"header_cut",
                                [] {
                                    Bytes b = EncodeJpeg(640, 480);
                                    b.resize(200);
                                    return b;
                                }},
                    CorruptCase{"huffman_table_destroyed",
                                [] {
                                    Bytes b = EncodeJpeg(640, 480);
                                    // Overwrite the first DHT segment's body with 0xFF garbage.
                                    for (size_t i = 2; i + 1 < b.size(); ++i) {
                                        if (b[i] == 0xFF && b[i + 1] == 0xC4) {
                                            std::fill(b.begin() + long(i) + 5,
                                                      b.begin() + long(i) + 40, 0xFF);
                                            break;
                                        }
                                    }
                                    return b;
                                }},
                    CorruptCase{"giant_dimensions",
                                [] {
                                    Bytes b = EncodeJpeg(64, 64);
                                    for (size_t i = 0; i + 8 < b.size(); ++i) {
                                        // In an FF C0 frame header, offsets 2 and 3 are the length
                                        // and 4 the precision. Then come height at 5 to 6 and
                                        // width at 7 to 8, both big-endian, so four 0xFF bytes
                                        // make 65535 by 65535.
                                        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                                            b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] =
                                                0xFF; // 65535 x 65535
                                            break;
                                        }
                                    }
                                    return b;
                                }}),
    [](const testing::TestParamInfo<CorruptCase> &row) { return row.param.name; });

// Two same-size pictures alternate. After the first two decodes the size is settled, and the
// buffer after decode 2 is A and after decode 3 is B. Decode 4 must land back in A and decode 5 in
// B.
TEST(JpegDecoder, reuses_the_callers_buffers_once_the_size_is_stable)
{
    JpegDecoder decoder;
    DecodedPicture pic;
    const Bytes a = EncodeJpeg(640, 480, false, false, 80, 1);
    const Bytes b = EncodeJpeg(640, 480, false, false, 80, 2);
    ASSERT_TRUE(decoder.Decode(a.data(), a.size(), pic));
    ASSERT_TRUE(decoder.Decode(b.data(), b.size(), pic));
    const uint8_t *bufferA = pic.pixels.data();
    ASSERT_TRUE(decoder.Decode(a.data(), a.size(), pic));
    const uint8_t *bufferB = pic.pixels.data();
    ASSERT_TRUE(decoder.Decode(b.data(), b.size(), pic));
    // Two buffers take turns: the picture shown and the one being decoded.
    EXPECT_EQ(pic.pixels.data(), bufferA);
    ASSERT_TRUE(decoder.Decode(a.data(), a.size(), pic));
    EXPECT_EQ(pic.pixels.data(), bufferB);
}

// A progressive picture whose last scan is repeated `extra` times: the repeats decode
// (libjpeg only warns about them) and each costs another pass over the picture.
Bytes WithRepeatedLastScan(const Bytes &progressive, int extra)
{
    // Keeps the offset of the last FF DA start-of-scan marker. The file's final two bytes are
    // taken to be the FF D9 end marker.
    size_t lastScan = 0;
    for (size_t i = 2; i + 1 < progressive.size(); ++i) {
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
            lastScan = i;
    }
    const size_t eoi = progressive.size() - 2;
    // The body is copied without its end marker. Then the span from the last scan up to that
    // marker is appended `extra` times, and the end marker is restored after the copies.
    Bytes out(progressive.begin(), progressive.begin() + long(eoi));
    for (int k = 0; k < extra; ++k)
        out.insert(out.end(), progressive.begin() + long(lastScan),
                   progressive.begin() + long(eoi));
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

struct WorkCase {
    const char *name;
    Bytes (*make)();
    // The result Decode is expected to return for this picture.
    bool decodes;
};

class JpegDecoderWork : public testing::TestWithParam<WorkCase>
{
};

TEST_P(JpegDecoderWork, refuses_pictures_over_its_work_bound)
{
    JpegDecoder decoder;
    DecodedPicture pic;
    const Bytes jpeg = GetParam().make();
    EXPECT_EQ(decoder.Decode(jpeg.data(), jpeg.size(), pic), GetParam().decodes);
}

INSTANTIATE_TEST_SUITE_P(
    JpegDecoder, JpegDecoderWork,
    testing::Values(
        WorkCase{"progressive_with_a_few_repeated_scans",
                 [] { return WithRepeatedLastScan(EncodeJpeg(64, 48, false, true), 20); }, true},
        WorkCase{"progressive_with_600_scans",
                 [] { return WithRepeatedLastScan(EncodeJpeg(64, 48, false, true), 600); }, false},
        WorkCase{"largest_camera_picture", [] { return EncodeJpeg(1280, 1024); }, true},
        WorkCase{"above_the_size_limit", [] { return EncodeJpeg(2600, 2048); }, false}),
    [](const testing::TestParamInfo<WorkCase> &row) { return row.param.name; });

// With a null pointer and zero length, Decode fails and leaves the picture null.
TEST(JpegDecoder, refuses_empty_input)
{
    JpegDecoder decoder;
    DecodedPicture pic;
    EXPECT_FALSE(decoder.Decode(nullptr, 0, pic));
    EXPECT_TRUE(pic.IsNull());
}

} // namespace
