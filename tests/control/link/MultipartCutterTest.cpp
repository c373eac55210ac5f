// SPDX-License-Identifier: MIT
#include "MultipartCutter.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tavlin;
using streambytes::Bytes;

namespace
{

// A picture whose APP1 segment holds a whole thumbnail, end marker included: a cut at the first
// FF D9 would end the picture inside its own header.
Bytes WithThumbnail(const Bytes &picture)
{
    const Bytes thumb = streambytes::Jpeg(16, 16, 40);
    Bytes out{0xFF, 0xD8, 0xFF, 0xE1};
    const size_t length = thumb.size() + 2;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), thumb.begin(), thumb.end());
    out.insert(out.end(), picture.begin() + 2, picture.end());
    return out;
}

void Append(Bytes &out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<Bytes> Pictures()
{
    return {streambytes::Jpeg(640, 480, 2000), WithThumbnail(streambytes::Jpeg(320, 240, 900)),
            streambytes::Jpeg(1280, 720, 5000)};
}

enum class Framing { Length, NoLength, NoHeaders, BoundaryAfter, NoBoundary, ExtraHeaderDashes };

struct StreamCase {
    const char *name;
    Framing framing;
    const char *contentType;
};

Bytes Stream(Framing framing, const std::vector<Bytes> &pictures)
{
    Bytes out;
    for (const Bytes &p : pictures) {
        switch (framing) {
        case Framing::Length:
            Append(out, "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                            std::to_string(p.size()) + "\r\n\r\n");
            break;
        case Framing::NoLength:
            Append(out, "--frame\r\nContent-Type: image/jpeg\r\n\r\n");
            break;
        case Framing::NoHeaders:
            Append(out, "--frame\r\n");
            break;
        case Framing::BoundaryAfter:
        case Framing::NoBoundary:
            break;
        case Framing::ExtraHeaderDashes:
            Append(out, "----frame\r\nContent-Type: image/jpeg\r\n\r\n");
            break;
        }
        out.insert(out.end(), p.begin(), p.end());
        Append(out, "\r\n");
        if (framing == Framing::BoundaryAfter)
            Append(out, "--frame\r\nContent-Type: image/jpeg\r\n\r\n");
    }
    return out;
}

std::vector<Bytes> Cut(const StreamCase &c, const Bytes &stream, const std::vector<size_t> &cuts)
{
    MultipartCutter cutter(BoundaryFromContentType(c.contentType));
    std::vector<Bytes> out;
    size_t at = 0;
    for (const size_t cut : cuts) {
        cutter.Feed(stream.data() + at, cut - at, out);
        at = cut;
    }
    cutter.Feed(stream.data() + at, stream.size() - at, out);
    return out;
}

class MultipartCutterStream : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(MultipartCutterStream, cuts_every_picture_in_every_chunking)
{
    const std::vector<Bytes> pictures = Pictures();
    const Bytes stream = Stream(GetParam().framing, pictures);

    std::vector<size_t> byteByByte;
    for (size_t i = 1; i < stream.size(); ++i)
        byteByByte.push_back(i);
    std::mt19937 random(7);
    std::vector<size_t> randomCuts;
    for (size_t at = 0;;) {
        at += 1 + random() % 700;
        if (at >= stream.size())
            break;
        randomCuts.push_back(at);
    }
    for (const auto &[chunking, cuts] :
         {std::pair{"all at once", std::vector<size_t>{}}, std::pair{"byte by byte", byteByByte},
          std::pair{"random cuts", randomCuts}}) {
        EXPECT_EQ(Cut(GetParam(), stream, cuts), pictures) << chunking;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Framings, MultipartCutterStream,
    ::testing::Values(
        StreamCase{"with_length", Framing::Length, "multipart/x-mixed-replace;boundary=frame"},
        StreamCase{"without_length", Framing::NoLength,
                   "multipart/x-mixed-replace; boundary=\"frame\""},
        StreamCase{"without_part_headers", Framing::NoHeaders,
                   "multipart/x-mixed-replace;boundary=--frame"},
        StreamCase{"boundary_after_each_picture", Framing::BoundaryAfter,
                   "multipart/x-mixed-replace;boundary=frame"},
        StreamCase{"no_boundary_named", Framing::NoBoundary, "multipart/x-mixed-replace"},
        StreamCase{"stream_repeats_the_header_dashes", Framing::ExtraHeaderDashes,
                   "multipart/x-mixed-replace;boundary=--frame"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MultipartCutter, a_picture_without_length_is_handed_over_before_the_next_boundary)
{
    // A live camera writes the next boundary only with the next picture, a frame interval later.
    MultipartCutter cutter("frame");
    const Bytes picture = streambytes::Jpeg(640, 480);
    Bytes stream;
    Append(stream, "--frame\r\nContent-Type: image/jpeg\r\n\r\n");
    stream.insert(stream.end(), picture.begin(), picture.end());
    std::vector<Bytes> out;
    cutter.Feed(stream.data(), stream.size(), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], picture);
}

TEST(MultipartCutter, a_spoilt_part_ends_at_the_next_boundary_and_cutting_goes_on)
{
    // Half a picture (the camera restarted its encoder), then a whole one.
    const Bytes whole = streambytes::Jpeg(640, 480);
    const Bytes half(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() / 2));
    Bytes stream;
    Append(stream, "--frame\r\n\r\n");
    stream.insert(stream.end(), half.begin(), half.end());
    Append(stream, "\r\n--frame\r\n\r\n");
    stream.insert(stream.end(), whole.begin(), whole.end());
    MultipartCutter cutter("frame");
    std::vector<Bytes> out;
    cutter.Feed(stream.data(), stream.size(), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], half);
    EXPECT_EQ(out[1], whole);
}

TEST(MultipartCutter, an_empty_part_gives_no_picture)
{
    const Bytes picture = streambytes::Jpeg(160, 120, 100);
    Bytes stream;
    Append(stream, "--frame\r\nContent-Length: 0\r\n\r\n\r\n--frame\r\nContent-Length: " +
                       std::to_string(picture.size()) + "\r\n\r\n");
    stream.insert(stream.end(), picture.begin(), picture.end());
    MultipartCutter cutter("frame");
    std::vector<Bytes> out;
    cutter.Feed(stream.data(), stream.size(), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], picture);
}

TEST(MultipartCutter, an_oversized_part_is_dropped_and_the_next_one_cut)
{
    const Bytes small = streambytes::Jpeg(160, 120, 100);
    const Bytes big = streambytes::Jpeg(640, 480, 5000);
    for (const bool withLength : {true, false}) {
        Bytes stream;
        for (const Bytes *p : {&big, &small}) {
            Append(stream, "--frame\r\n");
            if (withLength)
                Append(stream, "Content-Length: " + std::to_string(p->size()) + "\r\n");
            Append(stream, "\r\n");
            stream.insert(stream.end(), p->begin(), p->end());
            Append(stream, "\r\n");
        }
        MultipartCutter cutter("frame", 1000);
        std::vector<Bytes> out;
        for (size_t at = 0; at < stream.size(); at += 100)
            cutter.Feed(stream.data() + at, std::min<size_t>(100, stream.size() - at), out);
        ASSERT_EQ(out.size(), 1u) << "with length " << withLength;
        EXPECT_EQ(out[0], small);
        EXPECT_EQ(cutter.OverflowCount(), 1u);
    }
}

TEST(MultipartCutter, an_answer_that_never_ends_a_picture_keeps_a_bounded_buffer)
{
    MultipartCutter cutter("frame", 4096);
    Bytes stream{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    std::vector<Bytes> out;
    const Bytes filler(1000, 0x55);
    Bytes head;
    Append(head, "--frame\r\n\r\n");
    cutter.Feed(head.data(), head.size(), out);
    cutter.Feed(stream.data(), stream.size(), out);
    for (int i = 0; i < 100; ++i)
        cutter.Feed(filler.data(), filler.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_GE(cutter.OverflowCount(), 1u);
}

struct BoundaryCase {
    const char *name;
    const char *contentType;
    const char *boundary;
};

class MultipartBoundary : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(MultipartBoundary, is_read_from_the_content_type)
{
    EXPECT_EQ(BoundaryFromContentType(GetParam().contentType), GetParam().boundary);
}

INSTANTIATE_TEST_SUITE_P(
    ContentTypes, MultipartBoundary,
    ::testing::Values(
        BoundaryCase{"plain", "multipart/x-mixed-replace;boundary=abc", "abc"},
        BoundaryCase{"blank_and_case", "multipart/x-mixed-replace; BOUNDARY=abc ", "abc"},
        BoundaryCase{"quoted", "multipart/x-mixed-replace; boundary=\"a b;c\"", "a b;c"},
        BoundaryCase{"leading_dashes", "multipart/x-mixed-replace;boundary=--abc", "abc"},
        BoundaryCase{"later_parameter", "multipart/x-mixed-replace;charset=x;boundary=abc;q=1",
                     "abc"},
        BoundaryCase{"none", "multipart/x-mixed-replace", ""},
        BoundaryCase{"unclosed_quote", "multipart/x-mixed-replace;boundary=\"abc", "abc"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
