// SPDX-License-Identifier: MIT
#include "StatusBlock.h"

#include <gtest/gtest.h>

using namespace vxsim;

namespace
{

// Gives each field a different value, so a field written at a wrong offset or width shows up as a
// mismatch.
CameraState distinctState()
{
    CameraState state;
    state.open = true;
    state.image = {101, 102, 103, 104, 105};
    state.resolution = 6;
    state.quality = 4;
    state.counterA = 4321;
    state.userCheck = 1;
    state.motionCounter = 98765;
    state.motionDetection = true;
    state.frequency = 2;
    state.serverAudio = 1;
    state.clockCounter = 7;
    state.nameCounter = 42;
    state.rotation = 3;
    return state;
}

} // namespace

TEST(SimStatusBlock, writes_every_field_at_its_offset)
{
    const std::string block = StatusBlock::build(distinctState(), false);
    // Without extended status, the block is 87 characters, all digits.
    ASSERT_EQ(block.size(), 87u);
    EXPECT_EQ(block.substr(0, 2), "01");
    EXPECT_EQ(block.substr(15, 3), "101");
    EXPECT_EQ(block.substr(18, 3), "102");
    EXPECT_EQ(block[21], '6');
    EXPECT_EQ(block[22], '4');
    EXPECT_EQ(block[23], '1');
    // counterA and motionCounter are six digits wide and zero-padded, so 98765 is written as
    // 098765. The image values take three digits each, at offsets 15, 18, 57, 66 and 69.
    EXPECT_EQ(block.substr(24, 6), "004321");
    EXPECT_EQ(block[31], '1');
    EXPECT_EQ(block.substr(57, 3), "103");
    EXPECT_EQ(block.substr(60, 6), "098765");
    EXPECT_EQ(block.substr(66, 3), "104");
    EXPECT_EQ(block.substr(69, 3), "105");
    EXPECT_EQ(block[72], '1');
    EXPECT_EQ(block[73], '2');
    EXPECT_EQ(block[81], '1');
    // clockCounter and nameCounter are two digits wide, so 7 becomes 07.
    EXPECT_EQ(block.substr(82, 2), "07");
    EXPECT_EQ(block.substr(84, 2), "42");
    EXPECT_EQ(block[86], '3');
    EXPECT_EQ(block.find_first_not_of("0123456789"), std::string::npos);
}

TEST(SimStatusBlock, marks_administrator_and_closed_camera)
{
    CameraState state = distinctState();
    state.open = false;
    const std::string block = StatusBlock::build(state, true);
    // With the camera closed and the second argument true, the first two characters read 00 and
    // the character at 23 reads 0.
    EXPECT_EQ(block.substr(0, 2), "00");
    EXPECT_EQ(block[23], '0');
}

TEST(SimStatusBlock, audio_off_is_zero_at_byte_81)
{
    CameraState state = distinctState();
    state.serverAudio = 0;
    EXPECT_EQ(StatusBlock::build(state, false)[81], '0');
}

TEST(SimStatusBlock, counters_wrap_at_their_field_width)
{
    // Values wider than their field keep only their low digits: 1234567 becomes 234567, 100
    // becomes 00 and 199 becomes 99.
    CameraState state;
    state.counterA = 1234567;
    state.clockCounter = 100;
    state.nameCounter = 199;
    const std::string block = StatusBlock::build(state, false);
    ASSERT_EQ(block.size(), 87u);
    EXPECT_EQ(block.substr(24, 6), "234567");
    EXPECT_EQ(block.substr(82, 2), "00");
    EXPECT_EQ(block.substr(84, 2), "99");
}

TEST(SimStatusBlock, extended_status_follows_offset_100)
{
    CameraState state = distinctState();
    state.exStatus = "ABCDEFGH";
    const std::string block = StatusBlock::build(state, false);
    // Eight characters of extended status give 108 in all: the 87 ordinary characters, 13 zeros up
    // to offset 100, then the text as given.
    ASSERT_EQ(block.size(), 108u);
    EXPECT_EQ(block.substr(87, 13), std::string(13, '0'));
    EXPECT_EQ(block.substr(100), "ABCDEFGH");
    EXPECT_EQ(block.substr(0, 87), StatusBlock::build(distinctState(), false));
}
