// SPDX-License-Identifier: MIT
#include "JpegPictureDecoder.h"
#include "TestJpeg.h"

#include <gtest/gtest.h>

namespace
{

// Copies the test encoder's byte buffer into a QByteArray, the type the decoder takes; the cast
// and the size conversion only change the element and length types.
QByteArray toBytes(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

} // namespace

TEST(JpegPictureDecoder, decodes_colour_and_grey_pictures)
{
    JpegPictureDecoder decoder;
    const QImage colour = decoder.decode(toBytes(EncodeJpeg(64, 48, false, false, 95, 200)));
    ASSERT_EQ(colour.size(), QSize(64, 48));
    EXPECT_EQ(colour.format(), QImage::Format_RGB32);
    EXPECT_NEAR(qBlue(colour.pixel(32, 24)), 200, 3);
    // Red is expected near 255*63/64, which is 251 in integer arithmetic, at the last of the 64
    // columns, with 6 of leeway for lossy encoding.
    EXPECT_NEAR(qRed(colour.pixel(63, 24)), 255 * 63 / 64, 6);

    const QImage grey = decoder.decode(toBytes(EncodeJpeg(64, 48, true, true)));
    ASSERT_EQ(grey.size(), QSize(64, 48));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
}

TEST(JpegPictureDecoder, gives_no_picture_for_damaged_data)
{
    QByteArray whole = toBytes(EncodeJpeg(64, 48));
    // A frame header claiming 60000 x 60000 pixels.
    QByteArray huge = whole;
    // In the JPEG baseline frame header that follows the FF C0 marker, bytes 5 and 6 hold the
    // height and bytes 7 and 8 the width, both big-endian; the four writes below replace them.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0xEA);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xEA);
    huge[sof + 8] = char(0x60);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not a picture", QByteArray(500, 'x')},
        {"cut short", whole.left(whole.size() / 2)},
        {"oversized", huge},
    };
    JpegPictureDecoder decoder;
    // One decoder runs every case in turn, so each failure must leave it usable for the next case
    // and for the final check.
    for (const auto &c : cases)
        EXPECT_TRUE(decoder.decode(c.bytes).isNull()) << c.name;
    // And the decoder still works after each failure.
    EXPECT_FALSE(decoder.decode(whole).isNull());
}

// A picture shown smaller than recorded is decoded at the smallest of ½, ¼, ⅛ that still
// covers the view, never below it.
TEST(JpegPictureDecoder, decodes_a_picture_shown_small_at_a_fraction_never_below_the_view)
{
    const struct {
        const char *name;
        QSize fit;
        QSize decoded;
    } cases[] = {
        {"no view size", {}, {640, 480}},
        {"a larger view", {800, 600}, {640, 480}},
        {"just under the picture", {600, 450}, {640, 480}},
        {"half exactly", {320, 240}, {320, 240}},
        {"a little over half", {330, 250}, {640, 480}},
        {"a quarter", {150, 100}, {160, 120}},
        {"a tiny view", {10, 10}, {80, 60}},
        {"a wide view: the height decides", {1000, 240}, {320, 240}},
        {"a tall view: the width decides", {150, 900}, {160, 120}},
    };
    JpegPictureDecoder decoder;
    const QByteArray jpeg = toBytes(EncodeJpeg(640, 480, false, false, 90, 120));
    // Worked: for a 330x250 view the half picture, 320x240, would fall below the view, so the full
    // 640x480 is kept; for 150x100 the eighth, 80x60, is too small and the quarter, 160x120, is
    // the answer.
    for (const auto &c : cases) {
        const QImage picture = decoder.decode(jpeg, c.fit);
        EXPECT_EQ(picture.size(), c.decoded) << c.name;
        // The centre's blue staying near 120 shows that the picture's content survives each scale,
        // not just its size.
        EXPECT_NEAR(qBlue(picture.pixel(picture.width() / 2, picture.height() / 2)), 120, 4)
            << c.name;
    }
}
