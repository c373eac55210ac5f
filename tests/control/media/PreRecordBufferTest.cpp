// SPDX-License-Identifier: MIT
#include "PreRecordBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tavlin::PreRecordBuffer;

namespace
{

using Kind = PreRecordBuffer::Entry::Kind;

// One arrival: a picture ('P') or a sound block ('S') of `size` bytes at `timeMs`.
struct Arrival {
    // Kind 'P' is added with AddPicture; any other character is added with AddSound.
    char kind;
    int64_t timeMs;
    size_t size;
};

// One row gives the limits passed to SetLimits, the arrivals added in order and the time passed to
// Take; kept is compared with what Describe makes of Take's result.
struct TrimCase {
    const char *name;
    int64_t keepMs;
    size_t maxBytes;
    std::vector<Arrival> arrivals;
    int64_t takeAtMs;
    std::string kept; // kinds and times handed over, e.g. "P100 S100 P200"
};

// Joins each entry's kind letter and time with single spaces, in the deque's order, so entries P0
// then S50 read "P0 S50". No entries give a string with no characters, which is what the rows
// expecting nothing give as kept.
std::string Describe(const std::deque<PreRecordBuffer::Entry> &entries)
{
    std::string text;
    for (const auto &e : entries) {
        if (!text.empty())
            text += ' ';
        text += (e.kind == Kind::Picture ? 'P' : 'S') + std::to_string(e.timeMs);
    }
    return text;
}

class PreRecordBufferTrim : public testing::TestWithParam<TrimCase>
{
};

// Besides the expected list, this checks three more things. Each entry carries its own bytes, the
// taken sizes stay within maxBytes, and Take hands everything over, so the counts are zero and a
// second Take returns nothing.
TEST_P(PreRecordBufferTrim, hands_over_the_newest_in_arrival_order)
{
    const TrimCase &c = GetParam();
    PreRecordBuffer buffer;
    buffer.SetLimits(c.keepMs, c.maxBytes);
    for (const Arrival &a : c.arrivals) {
        // Every byte is the arrival time cut to 8 bits, so time 300 fills its bytes with 44 (300 -
        // 256). Within each row these low bytes differ, so an entry handed back with another
        // arrival's bytes fails the check below.
        const std::vector<uint8_t> bytes(a.size, uint8_t(a.timeMs));
        if (a.kind == 'P')
            buffer.AddPicture(bytes.data(), bytes.size(), a.timeMs);
        else
            buffer.AddSound(bytes.data(), bytes.size(), a.timeMs);
    }
    const auto taken = buffer.Take(c.takeAtMs);
    EXPECT_EQ(Describe(taken), c.kept);
    size_t takenBytes = 0;
    for (const auto &e : taken) {
        EXPECT_EQ(e.bytes.front(), uint8_t(e.timeMs)); // its own bytes
        takenBytes += e.bytes.size();
    }
    // This also holds for rows that expect nothing, where the sum is 0.
    EXPECT_LE(takenBytes, c.maxBytes);
    EXPECT_EQ(buffer.Bytes(), 0U);
    EXPECT_EQ(buffer.Pictures(), 0U);
    EXPECT_TRUE(buffer.Take(c.takeAtMs).empty());
}

// Worked rows. With 1000 ms kept and Take at 1800, only times from 800 on stay, so P1000 is the
// only entry. With 25 bytes and four 10-byte pictures, the newest two make 20 and a third would
// make 30. With 24 bytes, P30 and S40 make 14; adding P10 with S20 would make 28, and S20 goes
// because it is older than the oldest kept picture.
INSTANTIATE_TEST_SUITE_P(
    PreRecordBuffer, PreRecordBufferTrim,
    testing::Values(TrimCase{"keeps_the_last_seconds_including_the_edge",
                             1000,
                             1 << 20,
                             {{'P', 0, 10}, {'P', 500, 10}, {'P', 1000, 10}, {'P', 1500, 10}},
                             1500,
                             "P500 P1000 P1500"},
                    TrimCase{"ages_out_against_the_start_not_the_last_arrival",
                             1000,
                             1 << 20,
                             {{'P', 0, 10}, {'P', 500, 10}, {'P', 1000, 10}},
                             1800,
                             "P1000"},
                    TrimCase{"byte_bound_drops_the_oldest_first",
                             10000,
                             25,
                             {{'P', 0, 10}, {'P', 100, 10}, {'P', 200, 10}, {'P', 300, 10}},
                             300,
                             "P200 P300"},
                    TrimCase{"sound_goes_with_the_pictures_in_order",
                             10000,
                             1 << 20,
                             {{'P', 0, 10}, {'S', 50, 4}, {'P', 100, 10}, {'S', 150, 4}},
                             150,
                             "P0 S50 P100 S150"},
                    TrimCase{
                        "sound_before_the_oldest_picture_is_dropped",
                        10000,
                        24,
                        {{'S', 0, 4}, {'P', 10, 10}, {'S', 20, 4}, {'P', 30, 10}, {'S', 40, 4}},
                        40,
                        "P30 S40"},
                    // Keeping the older picture alone would put a gap before the recording's own.
                    TrimCase{"a_picture_larger_than_the_bound_leaves_nothing",
                             10000,
                             15,
                             {{'P', 0, 10}, {'P', 100, 20}},
                             100,
                             ""},
                    TrimCase{"zero_seconds_keep_nothing", 0, 1 << 20, {{'P', 0, 10}}, 0, ""}),
    [](const testing::TestParamInfo<TrimCase> &row) { return std::string(row.param.name); });

// Ten 100-byte pictures fit under the first bound. The 250-byte bound then keeps only the newest
// two (200 bytes), since three would make 300. The trim takes effect inside SetLimits itself, with
// no arrival or Take after it. A keep time of 0 then empties the buffer.
TEST(PreRecordBuffer, narrower_limits_apply_at_once_and_zero_seconds_drop_everything)
{
    PreRecordBuffer buffer;
    buffer.SetLimits(10000, 1 << 20);
    const std::vector<uint8_t> picture(100, 1);
    for (int64_t t = 0; t <= 900; t += 100)
        buffer.AddPicture(picture.data(), picture.size(), t);
    ASSERT_EQ(buffer.Pictures(), 10U);
    buffer.SetLimits(10000, 250);
    EXPECT_EQ(buffer.Pictures(), 2U);
    EXPECT_EQ(buffer.Bytes(), 200U);
    buffer.SetLimits(0, 250);
    EXPECT_EQ(buffer.Pictures(), 0U);
    EXPECT_EQ(buffer.Bytes(), 0U);
}

} // namespace
