// SPDX-License-Identifier: MIT
#include "AudioSource.h"
#include "RawClient.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

// The IMA ADPCM decoder as a client implements it, written from the format, not from the
// simulator's encoder.
std::vector<int> decodeAdpcm(const std::string &bytes)
{
    // Each 4-bit code scales the current step into a difference and moves the table index. The new
    // index then picks the next step.
    static const int indexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    static const int stepTable[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    std::vector<int> samples;
    // Decoding starts from predicted 0 and index 0, the fresh state the test expects each answer
    // to begin with.
    int predicted = 0, index = 0, step = stepTable[0];
    for (unsigned char byte : bytes) {
        // Each byte gives two samples, high nibble first.
        for (int nibble : {byte >> 4, byte & 0x0F}) {
            // Bits 4, 2 and 1 add step, step/2 and step/4 to a base of step/8, and bit 8 makes the
            // difference negative. Code 7 at the first step of 7 gives 0 + 7 + 3 + 1 = 11, so
            // predicted goes from 0 to 11 and the index moves up by 8.
            int difference = step / 8;
            if (nibble & 4)
                difference += step;
            if (nibble & 2)
                difference += step / 2;
            if (nibble & 1)
                difference += step / 4;
            // The prediction is held to the 16-bit sample range.
            predicted =
                std::clamp(predicted + ((nibble & 8) ? -difference : difference), -32768, 32767);
            // The index is held to 0..88, the bounds of the 89-entry step table.
            index = std::clamp(index + indexTable[nibble], 0, 88);
            step = stepTable[index];
            samples.push_back(predicted);
        }
    }
    return samples;
}

class SimAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraConfig config;
        config.state.serverAudio = 1;
        camera = std::make_unique<SimCamera>(config);
        ASSERT_TRUE(camera->start());
    }

    // The first `bytes` bytes of the answer's body.
    std::string body(const std::string &target, size_t bytes, bool *closed = nullptr)
    {
        // readUntil stops just after the blank line, so a read with limit start + bytes fills the
        // buffer to exactly bytes of body, unless the camera closes or 5 s pass. The min keeps
        // substr in range, so a missing body yields "".
        RawClient client(camera->port());
        EXPECT_TRUE(client.get(target, "admin", "admin"));
        const std::string head = client.readUntil("\r\n\r\n", 5000);
        const size_t start = head.find("\r\n\r\n") + 4;
        const std::string all = client.read(start + bytes, 5000);
        if (closed)
            *closed = client.closedByPeer();
        return all.substr(std::min(start, all.size()));
    }

    std::unique_ptr<SimCamera> camera;
};

} // namespace

TEST_F(SimAudio, pcm_is_the_tone_in_little_endian_samples)
{
    const std::string pcm = body("/GetAudioData.cgi?Format=Pcm", 512);
    // 512 bytes are 256 samples of two bytes each, low byte first.
    ASSERT_EQ(pcm.size(), 512u);
    for (size_t i = 0; i < 256; ++i) {
        const auto value = static_cast<int16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                                static_cast<unsigned char>(pcm[2 * i + 1]) << 8);
        ASSERT_EQ(value, AudioSource::sample(i)) << "sample " << i;
    }
}

TEST_F(SimAudio, adpcm_decodes_to_the_tone_from_a_fresh_state)
{
    // Two answers: each starts its decoder state anew, so both decode alike.
    for (int answer = 0; answer < 2; ++answer) {
        const std::vector<int> samples = decodeAdpcm(body("/GetAudioData.cgi?Format=Adpcm", 640));
        // 640 bytes decode to 1280 samples, two per byte.
        ASSERT_EQ(samples.size(), 1280u);
        int worst = 0;
        // The first 128 samples are left out while the decoder's step, which starts at the
        // smallest table entry, grows. After that every sample must stay within 800 of the tone.
        for (size_t i = 128; i < samples.size(); ++i)
            worst = std::max(worst, std::abs(samples[i] - AudioSource::sample(i)));
        EXPECT_LT(worst, 800) << "answer " << answer;
    }
}

TEST_F(SimAudio, camera_audio_off_ends_the_answer)
{
    // With audio off before the request, the answer carries no body and the camera closes the
    // connection.
    camera->setServerAudio(0);
    bool closed = false;
    EXPECT_EQ(body("/GetAudioData.cgi?Format=Pcm", 256, &closed), "");
    EXPECT_TRUE(closed);
}

TEST_F(SimAudio, switching_audio_off_ends_a_running_answer)
{
    RawClient client(camera->port());
    ASSERT_TRUE(client.get("/GetAudioData.cgi?Format=Adpcm", "admin", "admin"));
    // Waiting for the connection and reading 200 bytes makes sure the answer is already streaming
    // when audio is switched off.
    ASSERT_TRUE(camera->waitForConnections(1, 5000));
    client.read(200, 5000);
    camera->setServerAudio(0);
    EXPECT_TRUE(client.waitClosed(5000));
}

TEST_F(SimAudio, unknown_format_is_refused)
{
    // A format other than Pcm or Adpcm gets status 400.
    EXPECT_EQ(fetch(camera->port(), "/GetAudioData.cgi?Format=Wav", "admin", "admin").status, 400);
}
