// SPDX-License-Identifier: MIT
#include "JpegPictureDecoder.h"
#include "TestJpeg.h"

#include <gtest/gtest.h>

namespace
{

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
    for (const auto &c : cases)
        EXPECT_TRUE(decoder.decode(c.bytes).isNull()) << c.name;
    // And the decoder still works after each failure.
    EXPECT_FALSE(decoder.decode(whole).isNull());
}
