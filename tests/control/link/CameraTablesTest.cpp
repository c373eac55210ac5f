// SPDX-License-Identifier: MIT
#include "CameraTables.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

using namespace tavlin;
using namespace streambytes;

namespace
{

struct SizeCase {
    const char *name;
    int width;
    int height;
    int32_t index;
};

class FrameSizeIndexSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(FrameSizeIndexSizes, maps_picture_size_to_index)
{
    const SizeCase &c = GetParam();
    const Bytes jpeg = Jpeg(c.width, c.height, 10);
    EXPECT_EQ(FrameSizeIndex(jpeg.data(), jpeg.size()), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameSizeIndexSizes,
    ::testing::Values(SizeCase{"qcif", 176, 144, 0}, SizeCase{"cif", 352, 288, 1},
                      SizeCase{"qvga", 320, 240, 2}, SizeCase{"vga", 640, 480, 3},
                      SizeCase{"sqcif", 128, 96, 4}, SizeCase{"qqvga", 160, 120, 5},
                      SizeCase{"d1", 704, 576, 6}, SizeCase{"sxga_minus", 1280, 960, 6},
                      SizeCase{"sxga", 1280, 1024, 7}, SizeCase{"svga_not_in_table", 800, 600, -1},
                      SizeCase{"swapped_vga", 480, 640, -1}),
    [](const auto &row) { return std::string(row.param.name); });

struct WalkCase {
    const char *name;
    Bytes frame;
};

class FrameSizeIndexBrokenWalk : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(FrameSizeIndexBrokenWalk, counts_as_index_0)
{
    const Bytes &f = GetParam().frame;
    EXPECT_EQ(FrameSizeIndex(f.data(), f.size()), 0);
}

Bytes Truncated(size_t keep)
{
    Bytes j = Jpeg(800, 600, 10);
    j.resize(keep);
    return j;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, FrameSizeIndexBrokenWalk,
    ::testing::Values(WalkCase{"not_a_marker_at_2", Bytes{0xFF, 0xD8, 0x00, 0xC0, 0, 0, 0, 0}},
                      WalkCase{"only_start", Bytes{0xFF, 0xD8}},
                      WalkCase{"segment_length_runs_off",
                               Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00}},
                      WalkCase{"length_field_cut", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00}},
                      WalkCase{"size_field_cut", Truncated(20 + 8)},
                      WalkCase{"garbage_after_segment",
                               Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0xC0, 0, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CameraTables, texts_follow_version_and_quality_levels)
{
    EXPECT_EQ(ResolutionText(6, true), "704 X 576");
    EXPECT_EQ(ResolutionText(6, false), "1280 X 960");
    EXPECT_EQ(ResolutionText(3, false), "640 X 480");
    EXPECT_EQ(ResolutionText(8, false), "");
    EXPECT_EQ(ResolutionText(-16, false), "");
    EXPECT_EQ(QualityText(0, false), "Lowest");
    EXPECT_EQ(QualityText(0, true), "Low");
    EXPECT_EQ(QualityText(1, true), "High");
    EXPECT_EQ(QualityText(4, true), "Highest");
    EXPECT_EQ(QualityText(5, false), "");
    EXPECT_EQ(RotationText(1), "180 Rotate");
    EXPECT_EQ(RotationText(3), "Vertical");
    EXPECT_EQ(RotationText(4), "0 Rotate");
}

} // namespace
