// SPDX-License-Identifier: MIT
// G.711 sound of RTSP cameras decoded to 16-bit PCM: the values every camera relies on (silence,
// full scale both ways, the smallest steps) for both companding laws. AAC is heard end to end
// from the test RTSP camera in the control's tests.
#include "RtspSoundDecoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <string>
#include <vector>

namespace
{

// There is one row per companding law: the codec id for the parameters, the packet's bytes, and
// the samples expected in the same order, one sample per byte.
struct G711Case {
    std::string name;
    AVCodecID codec;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> samples;
};

class RtspSoundDecoderG711 : public ::testing::TestWithParam<G711Case>
{
};

// These are deleters for unique_ptr. The FFmpeg free functions take the pointer's address, so each
// one frees through its own local copy of the pointer.
struct ParametersFree {
    void operator()(AVCodecParameters *p) const { avcodec_parameters_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// Builds 8000 Hz mono audio parameters by hand, opens the decoder on them and decodes one packet
// holding the row's bytes. It then checks the samples, rate and channel count the decoder reports.
TEST_P(RtspSoundDecoderG711, decodes_to_the_laws_values_at_8000_mono)
{
    const G711Case &c = GetParam();
    std::unique_ptr<AVCodecParameters, ParametersFree> parameters(avcodec_parameters_alloc());
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = c.codec;
    parameters->sample_rate = 8000;
    av_channel_layout_default(&parameters->ch_layout, 1);
    tavlin::RtspSoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(*parameters));

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // av_new_packet allocates the payload of the given size and returns 0 on success; the row's
    // bytes are copied into it afterwards.
    ASSERT_EQ(av_new_packet(packet.get(), static_cast<int>(c.bytes.size())), 0);
    std::copy(c.bytes.begin(), c.bytes.end(), packet->data);
    std::vector<int16_t> pcm{1234}; // what was there stays: the decoder appends
    ASSERT_TRUE(decoder.Decode(*packet, pcm));

    std::vector<int16_t> expected{1234};
    expected.insert(expected.end(), c.samples.begin(), c.samples.end());
    EXPECT_EQ(pcm, expected);
    EXPECT_EQ(decoder.SampleRate(), 8000u);
    EXPECT_EQ(decoder.Channels(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, RtspSoundDecoderG711,
                         ::testing::Values(G711Case{"mu_law",
                                                    AV_CODEC_ID_PCM_MULAW,
                                                    {0xFF, 0x7F, 0x80, 0x00, 0xFE, 0x7E},
                                                    {0, 0, 32124, -32124, 8, -8}},
                                           G711Case{"a_law",
                                                    AV_CODEC_ID_PCM_ALAW,
                                                    {0xD5, 0x55, 0xAA, 0x2A},
                                                    {8, -8, 32256, -32256}}),
                         [](const auto &row) { return row.param.name; });

// AV_CODEC_ID_NONE names no decoder, so Open fails. Decode on that unopened decoder must then fail
// on an empty packet and leave pcm as it was, here still empty.
TEST(RtspSoundDecoder, refuses_what_it_cannot_open_and_decodes_nothing_unopened)
{
    std::unique_ptr<AVCodecParameters, ParametersFree> parameters(avcodec_parameters_alloc());
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_NONE;
    tavlin::RtspSoundDecoder decoder;
    EXPECT_FALSE(decoder.Open(*parameters));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::vector<int16_t> pcm;
    EXPECT_FALSE(decoder.Decode(*packet, pcm));
    EXPECT_TRUE(pcm.empty());
}

} // namespace
