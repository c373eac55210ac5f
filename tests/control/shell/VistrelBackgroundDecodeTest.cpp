// SPDX-License-Identifier: MIT
#include "CameraFixture.h"
#include "TestPhoto.h"
#include "VistrelDispatch.h"
#include "WorkerJpegDecoder.h"

#include <cstring>

using tavlin::DecodedPicture;
using tavlin::DisplayTarget;
using tavlin::JpegDecoder;
using tavlin::PicturePane;
using tavlin::Vistrel;
using tavlin::VResult;
using tavlin::WorkerDecodedFrame;
using tavlin::WorkerJpegDecoder;
using tavlin::WorkerPicture;

namespace
{

// What the stream worker hands over for `jpeg` when it decodes for `pane`.
WorkerDecodedFrame decodeOnWorker(WorkerJpegDecoder &decoder, const QByteArray &jpeg,
                                  const PicturePane &pane)
{
    // The decoder takes a byte vector, so the picture is copied into one.
    const std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    // The target is read from the pane at the moment of the call; a later layout change can make
    // it stale, which the resized-pane test relies on.
    const DisplayTarget target = pane.DecodeTarget();
    // The picture is null when the decoder rejects the bytes, as the corrupt-picture test asserts.
    return {target, decoder.Decode(bytes, target)};
}

// Gives the address of the worker's pixel buffer, so a test can tell a pane that adopted the
// buffer from one that decoded again.
const uint8_t *pixelsOf(const WorkerDecodedFrame &decoded)
{
    return static_cast<const WorkerPicture &>(*decoded.picture).picture.pixels.data();
}

// A control with its window, 640 x 480, decoding in the background; pictures are handed to it
// as the stream session hands them over.
class VistrelBackgroundDecode : public ::testing::Test
{
protected:
    // The control is shown at 640 x 480 so its panes have real sizes to decode for.
    void SetUp() override
    {
        control = std::make_unique<Vistrel>();
        control->resize(640, 480);
        control->show();
        ASSERT_TRUE(control->WindowExists());
        control->put_ShowText(-1);
        ASSERT_TRUE(control->put_DecodeInBackground(1).isOk());
        jpeg = TestPhoto();
        // An empty photo means the test data file could not be read; stop before any size check.
        ASSERT_FALSE(jpeg.isEmpty());
    }

    // grab() renders the pane as painted, so comparisons include scaling, not only the stored
    // image.
    QImage paneImage(int index) { return control->Pane(index)->grab().toImage(); }

    std::unique_ptr<Vistrel> control;
    // Plays the part of the stream worker's decoder, separate from the control's own.
    WorkerJpegDecoder worker;
    QByteArray jpeg;
};

// decoded is the size the pane's image must have after the worker hand-over; layout 1 gives one
// 640 x 480 pane and layout 4 a 160 x 120 pane 0.
struct SizeCase {
    const char *name;
    int decodeAtShownSize;
    int layout;
    QSize decoded;
};

class VistrelBackgroundDecodeSizes : public VistrelBackgroundDecode,
                                     public ::testing::WithParamInterface<SizeCase>
{
};

// The reference is painted from a window-thread decode; the same picture handed over already
// decoded must paint identically, and both count as displayed, giving 2.
TEST_P(VistrelBackgroundDecodeSizes, paints_what_the_window_thread_decode_paints)
{
    const SizeCase &c = GetParam();
    control->put_DecodeAtShownSize(c.decodeAtShownSize);
    control->put_Layout(c.layout);
    control->ShowPicture(jpeg, 0, 0); // decoded on the window thread
    const QImage reference = paneImage(0);

    control->put_Layout(c.layout); // back to pane 0
    const WorkerDecodedFrame decoded = decodeOnWorker(worker, jpeg, *control->Pane(0));
    ASSERT_TRUE(decoded.picture);
    control->ShowPicture(jpeg, 0, 0, &decoded);

    PicturePane *pane = control->Pane(0);
    EXPECT_EQ(pane->Image().size(), c.decoded);
    // Equal pointers show the pane adopted the worker's buffer rather than copying or decoding
    // again.
    EXPECT_EQ(pane->Image().constBits(), pixelsOf(decoded)); // shown as it came, no copy
    EXPECT_EQ(paneImage(0), reference);
    EXPECT_EQ(pane->LastPicture(), jpeg);
    EXPECT_EQ(control->PicturesDisplayed(), 2u);
}

INSTANTIATE_TEST_SUITE_P(, VistrelBackgroundDecodeSizes,
                         ::testing::Values(SizeCase{"full_size", 0, 1, QSize(640, 480)},
                                           SizeCase{"full_size_small_pane", 0, 4, QSize(160, 120)},
                                           SizeCase{"shown_size", 1, 4, QSize(160, 120)}),
                         [](const auto &row) { return std::string(row.param.name); });

// A red picture is shown first so the rejected one has something to leave in place.
TEST_F(VistrelBackgroundDecode, a_picture_the_decoder_rejects_leaves_the_pane_unchanged)
{
    const QByteArray good = solidJpeg(Qt::red, Qt::red);
    control->ShowPicture(good, 0, 0);
    const QImage before = paneImage(0);
    const QByteArray corrupt("\xFF\xD8garbage\xFF\xD9", 11);
    const WorkerDecodedFrame rejected = decodeOnWorker(worker, corrupt, *control->Pane(0));
    // decode true shows the pane asked for a decode, so the null picture is the decoder's refusal;
    // the picture counts as received (2) but not as displayed (1).
    ASSERT_TRUE(rejected.target.decode);
    ASSERT_FALSE(rejected.picture);

    control->ShowPicture(corrupt, 0, 0, &rejected);
    EXPECT_EQ(control->Pane(0)->LastPicture(), good);
    EXPECT_EQ(paneImage(0), before);
    EXPECT_EQ(control->PicturesReceived(), 2u);
    EXPECT_EQ(control->PicturesDisplayed(), 1u);
}

// A 160 x 120 decode is handed to pane 0 after it has grown to 640 x 480; the control decodes
// again at full size instead of using it.
TEST_F(VistrelBackgroundDecode, a_decode_for_a_pane_since_resized_or_hidden_is_not_used)
{
    control->put_DecodeAtShownSize(1);
    control->put_Layout(4);
    const WorkerDecodedFrame small = decodeOnWorker(worker, jpeg, *control->Pane(0));
    ASSERT_EQ(small.target.CoverWidth(), 160);

    control->put_Layout(1); // the pane that gets it is 640 x 480 now
    control->ShowPicture(jpeg, 0, 0, &small);
    EXPECT_EQ(control->Pane(0)->Image().size(), QSize(640, 480));
    EXPECT_NE(control->Pane(0)->Image().constBits(), pixelsOf(small));

    const WorkerDecodedFrame full = decodeOnWorker(worker, jpeg, *control->Pane(0));
    control->hide();
    control->ShowPicture(solidJpeg(Qt::blue, Qt::blue), 0, 0, &full);
    // While hidden, the blue picture is held as pending instead of being decoded, and the decode
    // made for the visible pane is not used.
    EXPECT_TRUE(control->Pane(0)->HasPendingPicture()); // kept for the next show, not decoded
    control->show();
    // The pixel at (300, 300) lies outside any 160 x 120 image, so strong blue there shows the
    // pending picture was decoded full size on show.
    EXPECT_GT(paneImage(0).pixelColor(300, 300).blue(), 200);
}

// Only 0 and 1 are taken: 2 returns sFalse, and the dispatch table lists the property under dispid
// 82.
TEST(VistrelDecodeInBackground, is_off_until_the_host_asks_and_takes_only_zero_or_one)
{
    Vistrel control;
    int32_t on = -1;
    control.get_DecodeInBackground(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(control.put_DecodeInBackground(2), VResult::sFalse());
    EXPECT_TRUE(control.put_DecodeInBackground(1).isOk());
    control.get_DecodeInBackground(&on);
    EXPECT_EQ(on, 1);
    ASSERT_NE(tavlin::findVistrelMember(u"DecodeInBackground"), nullptr);
    EXPECT_EQ(tavlin::findVistrelMember(u"DecodeInBackground")->dispid, 82);
}

class VistrelBackgroundDecodeCamera : public CameraFixture
{
protected:
    void SetUp() override
    {
        startCamera();
        makeControl();
        control->put_ShowText(-1);
        ASSERT_TRUE(control->put_DecodeInBackground(1).isOk());
    }
};

// The worker's output must match the window-thread JpegDecoder byte for byte; while hidden, at
// least 10 more pictures arrive but the worker decodes at most one more, and it resumes once shown
// again.
TEST_F(VistrelBackgroundDecodeCamera, the_worker_decodes_only_while_the_pane_is_shown)
{
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    tavlin::StreamSession &session = control->Session();
    ASSERT_TRUE(pumpUntil([&] { return session.FramesDecodedOnWorker() >= 3; }));
    // What the pane shows is its last picture as the window thread's decoder makes it.
    PicturePane *pane = control->Pane(0);
    const QByteArray last = pane->LastPicture();
    DecodedPicture expected;
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.Decode(reinterpret_cast<const uint8_t *>(last.constData()),
                               static_cast<size_t>(last.size()), expected));
    const QImage shown = pane->Image();
    ASSERT_EQ(shown.size(), QSize(expected.width, expected.height));
    EXPECT_EQ(std::memcmp(shown.constBits(), expected.pixels.data(), expected.pixels.size()), 0);

    control->hide();
    const uint64_t decodedWhenHidden = session.FramesDecodedOnWorker();
    const uint64_t receivedWhenHidden = control->PicturesReceived();
    ASSERT_TRUE(pumpUntil([&] { return control->PicturesReceived() >= receivedWhenHidden + 10; }));
    // One decode may have begun before the worker saw the pane go.
    EXPECT_LE(session.FramesDecodedOnWorker(), decodedWhenHidden + 1);

    control->show();
    const uint64_t decodedWhenShown = session.FramesDecodedOnWorker();
    EXPECT_TRUE(pumpUntil([&] { return session.FramesDecodedOnWorker() >= decodedWhenShown + 3; }));
}

} // namespace

// Turning the property on reaches pane 0 and, after put_Layout(4), each of the 16 new panes; 2 is
// refused with sFalse, and the dispid is 86.
TEST(VistrelFitOverlayText, is_off_until_asked_and_reaches_the_panes_of_every_layout)
{
    Vistrel control;
    int32_t on = -1;
    control.get_FitOverlayText(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(control.put_FitOverlayText(2), VResult::sFalse());
    control.resize(640, 480);
    control.show();
    ASSERT_NE(control.Pane(0), nullptr);
    EXPECT_FALSE(control.Pane(0)->FitsText());
    ASSERT_TRUE(control.put_FitOverlayText(1).isOk());
    EXPECT_TRUE(control.Pane(0)->FitsText());
    ASSERT_TRUE(control.put_Layout(4).isOk()); // a grid of 4 x 4
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(control.Pane(i), nullptr);
        EXPECT_TRUE(control.Pane(i)->FitsText()) << "pane " << i;
    }
    ASSERT_NE(tavlin::findVistrelMember(u"FitOverlayText"), nullptr);
    EXPECT_EQ(tavlin::findVistrelMember(u"FitOverlayText")->dispid, 86);
}
