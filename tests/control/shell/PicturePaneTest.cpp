// SPDX-License-Identifier: MIT
#include "PicturePane.h"
#include "JpegDecoder.h"
#include "TestPhoto.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <gtest/gtest.h>

using tavlin::DecodedPicture;
using tavlin::JpegDecoder;
using tavlin::PicturePane;

namespace
{

// A grey JPEG with detail in every pixel, so a pixel picked one off shows.
QByteArray greyJpeg(int width, int height)
{
    // Tests PicturePane's painting by rendering its PaintContent into an offscreen image. A shown
    // picture must paint, pixel for pixel, what a Qt stretch of the whole decoded picture would.
    // Overlay text shrinks only when fit is set, and an indicator repaints only when it changes.
    // The pane keeps a picture at the pane's size while the pane fits inside the picture, and
    // keeps it whole otherwise.
    QImage grey(width, height, QImage::Format_Grayscale8);
    // Values step by 37 across and 11 down, modulo 256: pixel (1,0) is 37 and (7,0) wraps to 3, so
    // no two neighbours match.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            grey.scanLine(y)[x] = static_cast<uchar>((x * 37 + y * 11) % 256);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "JPG", 95);
    return jpeg;
}

// What the pane painted before it kept only the shown pixels: the whole decoded picture (at the
// pane's DCT scale), stretched over the pane by Qt's raster engine.
QImage stretchOfWholePicture(const QByteArray &jpeg, QSize pane, bool atShownSize)
{
    JpegDecoder decoder;
    DecodedPicture whole;
    const QSize cover = atShownSize ? pane : QSize(0, 0);
    if (!decoder.Decode(reinterpret_cast<const uint8_t *>(jpeg.constData()),
                        static_cast<size_t>(jpeg.size()), whole, cover.width(), cover.height()))
        return {};
    // QImage wraps whole.pixels without copying, so it must be drawn before whole goes out of
    // scope; grey data is converted to RGB32 so both branches draw from the same format.
    const QImage picture = whole.grey ? QImage(whole.pixels.data(), whole.width, whole.height,
                                               whole.bytesPerLine, QImage::Format_Grayscale8)
                                            .convertToFormat(QImage::Format_RGB32)
                                      : QImage(whole.pixels.data(), whole.width, whole.height,
                                               whole.bytesPerLine, QImage::Format_RGB32);
    QImage painted(pane, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&painted);
    // Source mode overwrites every target pixel, alpha included, since painted starts
    // uninitialised.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), pane), picture);
    return painted;
}

QImage painted(const PicturePane &pane)
{
    QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    pane.PaintContent(painter);
    return image;
}

struct StretchCase {
    const char *name;
    QByteArray (*jpeg)();
    QSize pane;
    bool atShownSize;
    QSize kept; // the picture the pane keeps
};

class PicturePaneStretch : public ::testing::TestWithParam<StretchCase>
{
};

TEST_P(PicturePaneStretch, paints_exactly_what_a_stretch_of_the_whole_picture_paints)
{
    const StretchCase &c = GetParam();
    const QByteArray jpeg = c.jpeg();
    ASSERT_FALSE(jpeg.isEmpty());
    JpegDecoder decoder;
    PicturePane pane(0, nullptr);
    pane.SetDecodeAtShownSize(c.atShownSize);
    pane.resize(c.pane);
    pane.show();
    ASSERT_TRUE(pane.ShowPicture(jpeg, decoder));

    // The kept size equals the pane while the pane fits inside the 640x480 test photo, and is the
    // whole photo otherwise, as the taller row shows.
    EXPECT_EQ(pane.Image().size(), c.kept);
    EXPECT_EQ(painted(pane), stretchOfWholePicture(jpeg, c.pane, c.atShownSize));
}

// The grey row decodes a 175x99 picture into a 60x41 pane, so both scale factors are uneven.
INSTANTIATE_TEST_SUITE_P(
    , PicturePaneStretch,
    ::testing::Values(
        StretchCase{"half", TestPhoto, QSize(320, 240), false, QSize(320, 240)},
        StretchCase{"uneven", TestPhoto, QSize(213, 161), false, QSize(213, 161)},
        StretchCase{"one_column_less", TestPhoto, QSize(639, 480), false, QSize(639, 480)},
        StretchCase{"same_size_kept_whole", TestPhoto, QSize(640, 480), false, QSize(640, 480)},
        StretchCase{"taller_than_the_picture_kept_whole", TestPhoto, QSize(320, 600), false,
                    QSize(640, 480)},
        StretchCase{"grey", [] { return greyJpeg(175, 99); }, QSize(60, 41), false, QSize(60, 41)},
        StretchCase{"after_a_dct_scale", TestPhoto, QSize(300, 200), true, QSize(300, 200)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PicturePane, a_picture_kept_for_one_size_is_decoded_again_when_the_pane_changes_size)
{
    const QByteArray jpeg = TestPhoto();
    JpegDecoder decoder;
    PicturePane pane(0, nullptr);
    pane.resize(320, 240);
    pane.show();
    ASSERT_TRUE(pane.ShowPicture(jpeg, decoder));
    ASSERT_EQ(pane.Image().size(), QSize(320, 240));

    // Each new size is compared with a fresh stretch at that size: growing from 320x240 to 400x300
    // passes only if the pane decodes again instead of enlarging the kept 320x240 picture.
    for (const QSize size : {QSize(400, 300), QSize(200, 150), QSize(800, 600)}) {
        pane.resize(size);
        EXPECT_EQ(painted(pane), stretchOfWholePicture(jpeg, size, false)) << size.width();
    }
    EXPECT_EQ(pane.Image().size(), QSize(640, 480)); // larger than the picture: kept whole
}

} // namespace

namespace
{

// The rightmost column holding a pixel of the white overlay text; -1 when none does.
int rightmostTextColumn(const QImage &image)
{
    // Columns are scanned from the right, so the first bright pixel found marks where the text
    // ends.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 200)
                return x;
        }
    }
    return -1;
}

QImage paintedOverlay(int width, bool fit)
{
    PicturePane pane(0, nullptr);
    // The pane gets no picture; only the overlay settings are applied before painting.
    pane.resize(width, 60);
    pane.SetTextColor(Qt::white);
    pane.SetOverlayText(QStringLiteral("Camera 16  2026-12-13 12:00:56"));
    pane.SetFitText(fit);
    return painted(pane);
}

} // namespace

TEST(PicturePaneOverlay, a_text_wider_than_the_pane_shrinks_to_fit_only_when_asked)
{
    const int narrow = 120;
    // Cut by the edge by default: text reaches the last columns.
    EXPECT_GE(rightmostTextColumn(paintedOverlay(narrow, false)), narrow - 4);
    // Shrunk: its end lies inside the pane, with the text still spread over most of it.
    const int end = rightmostTextColumn(paintedOverlay(narrow, true));
    // For 120 columns the shrunk text must end before column 119 and beyond column 90, three
    // quarters of the width.
    EXPECT_LT(end, narrow - 1);
    EXPECT_GT(end, narrow * 3 / 4);
}

TEST(PicturePaneOverlay, a_text_that_fits_is_painted_as_it_is)
{
    // At 600 pixels the text fits, so the fit flag must change no pixel.
    EXPECT_EQ(paintedOverlay(600, true), paintedOverlay(600, false));
}

namespace
{

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter returns false, so the paint still reaches the pane.
        return QObject::eventFilter(watched, event);
    }
};

QImage dot(QColor colour)
{
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(colour);
    return icon;
}

TEST(PicturePaneIndicator, repaints_only_when_the_indicator_changes)
{
    PicturePane pane(0, nullptr);
    pane.resize(160, 120);
    pane.show();
    PaintCounter counter;
    pane.installEventFilter(&counter);
    // Inside this test, painted is this counting lambda: it zeroes the count, delivers posted
    // events, processes events, then returns the paints seen.
    const auto painted = [&] {
        counter.paints = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return counter.paints;
    };
    // Drains the paints caused by show, so later counts start at zero.
    painted();

    pane.SetIndicator(1, dot(Qt::red), true);
    EXPECT_GE(painted(), 1);
    // A recording sets the same indicator with every picture: an image with the same pixels.
    for (int i = 0; i < 30; ++i)
        pane.SetIndicator(1, dot(Qt::red), true);
    EXPECT_EQ(painted(), 0);
    EXPECT_TRUE(pane.IndicatorShown(1));

    pane.SetIndicator(1, dot(Qt::gray), true);
    EXPECT_GE(painted(), 1);
    // Hiding an indicator also repaints, and IndicatorShown then reports false.
    pane.SetIndicator(1, dot(Qt::gray), false);
    EXPECT_GE(painted(), 1);
    EXPECT_FALSE(pane.IndicatorShown(1));
}

} // namespace
