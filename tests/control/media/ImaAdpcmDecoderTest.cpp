// SPDX-License-Identifier: MIT
#include "ImaAdpcmDecoder.h"

#include "AudioTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>
#include <string>

using namespace tavlin;
using audiotest::Samples;

namespace
{

std::vector<uint8_t> Decode(const std::vector<uint8_t> &adpcm)
{
    ImaAdpcmDecoder decoder;
    std::vector<uint8_t> pcm(adpcm.size() * 4);
    decoder.DecodeToPcm(adpcm.data(), adpcm.size(), pcm.data());
    return pcm;
}

// Two seconds that walk the decoder through its range: a quiet tone, a loud two-tone mix,
// a full-scale square wave that drives the step index to its top and the sample into its
// limits, then silence that brings the step back down.
std::vector<int16_t> KnownSignal()
{
    std::vector<int16_t> s;
    for (int i = 0; i < 16000; ++i) {
        const double t = i / 8000.0;
        double v = 0;
        if (i < 4000)
            v = 900 * std::sin(2 * std::numbers::pi * 440 * t);
        else if (i < 10000)
            v = 14000 * std::sin(2 * std::numbers::pi * 300 * t) +
                9000 * std::sin(2 * std::numbers::pi * 1700 * t);
        else if (i < 13000)
            v = (i / 40) % 2 == 0 ? 32767 : -32768;
        s.push_back(static_cast<int16_t>(std::lround(v)));
    }
    return s;
}

// ffmpeg's headerless IMA ADPCM (adpcm_ima_ssi: high nibble first, state from 0 and 0) of
// `pcm`, and ffmpeg's own decoding of it. The container is KVAG: a 14-byte header, then the
// codes.
struct FfmpegIma {
    bool ok = false;
    std::vector<uint8_t> codes;
    std::vector<uint8_t> decoded;
};

FfmpegIma EncodeWithFfmpeg(const std::vector<int16_t> &pcm)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("in.raw"));
    const QString kvag = dir.filePath(QStringLiteral("out.kvag"));
    QFile in(raw);
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(reinterpret_cast<const char *>(pcm.data()), qint64(pcm.size() * 2));
    in.close();
    FfmpegIma r;
    bool ok = false;
    audiotest::RunTool(QStringLiteral("ffmpeg"),
                       {"-v", "error", "-y", "-f", "s16le", "-ar", "8000", "-ac", "1", "-i", raw,
                        "-c:a", "adpcm_ima_ssi", "-f", "kvag", kvag},
                       ok);
    if (!ok)
        return {};
    QFile out(kvag);
    if (!out.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = out.readAll();
    if (file.size() < 14 || !file.startsWith("KVAG"))
        return {};
    r.codes.assign(file.begin() + 14, file.end());
    const QByteArray decoded = audiotest::RunTool(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", kvag, "-f", "s16le", "-"}, ok);
    r.decoded.assign(decoded.begin(), decoded.end());
    r.ok = ok;
    return r;
}

} // namespace

TEST(ImaAdpcmDecoder, decodes_ffmpeg_encoded_signal_as_ffmpeg_does)
{
    const std::vector<int16_t> signal = KnownSignal();
    const FfmpegIma ffmpeg = EncodeWithFfmpeg(signal);
    ASSERT_TRUE(ffmpeg.ok) << "ffmpeg could not encode adpcm_ima_ssi";
    ASSERT_EQ(ffmpeg.codes.size(), signal.size() / 2);

    const std::vector<uint8_t> ours = Decode(ffmpeg.codes);

    // The reference algorithm is exact: another decoder of it gives the same samples.
    EXPECT_EQ(ours, ffmpeg.decoded);
    // And the tones are the signal, as closely as 4-bit codes allow (no 4-bit code follows
    // the square wave's full-scale jumps; there only the exact match above counts).
    const std::vector<int16_t> got = Samples(ours);
    ASSERT_EQ(got.size(), signal.size());
    const std::vector<int16_t> tones(signal.begin(), signal.begin() + 10000);
    EXPECT_GT(audiotest::SnrDb(tones, got), 20.0);
}

TEST(ImaAdpcmDecoder, decodes_high_nibble_first_from_rest)
{
    // From rest (step 7): code 7 adds 0 + 7 + 3 + 1 = 11 and moves the index to 8 (step 16);
    // code 0 then adds 16 / 8 = 2.
    EXPECT_EQ(Samples(Decode({0x70})), (std::vector<int16_t>{11, 13}));
    // Code 0 at rest adds 7 / 8 = 0 and keeps the index at 0.
    EXPECT_EQ(Samples(Decode({0x07})), (std::vector<int16_t>{0, 11}));
    EXPECT_EQ(Samples(Decode({0xF8})), (std::vector<int16_t>{-11, -13}));
}

struct LimitCase {
    const char *name;
    uint8_t code;
    int32_t sample;
    int32_t stepIndex;
};

class ImaAdpcmDecoderLimits : public testing::TestWithParam<LimitCase>
{
};

TEST_P(ImaAdpcmDecoderLimits, holds_sample_and_step_index_in_range)
{
    ImaAdpcmDecoder decoder;
    for (int i = 0; i < 200; ++i)
        decoder.DecodeNibble(GetParam().code);
    EXPECT_EQ(decoder.Predicted(), GetParam().sample);
    EXPECT_EQ(decoder.StepIndex(), GetParam().stepIndex);
}

INSTANTIATE_TEST_SUITE_P(Codes, ImaAdpcmDecoderLimits,
                         testing::Values(LimitCase{"largest_rise", 7, 32767, 88},
                                         LimitCase{"largest_fall", 15, -32768, 88},
                                         LimitCase{"smallest_rise", 0, 0, 0},
                                         LimitCase{"smallest_fall", 8, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });
