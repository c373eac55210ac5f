// SPDX-License-Identifier: MIT
#include "CameraAudio.h"
#include "AudioOutput.h"
#include "CaptureRecorder.h"
#include "GuiMailbox.h"

#include "AudioSource.h"
#include "SimCamera.h"

#include "AudioTestSupport.h"
#include "EventLoopWait.h"
#include "TestJpeg.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace tavlin;
using audiotest::Samples;
using testsupport::waitUntil;

namespace
{

using Block = std::vector<uint8_t>;

// A camera with its audio on, and a control's audio thread that plays into a file through
// ALSA's file plugin (no sound card needed) and reports to this test on its GUI thread.
class CameraAudioTest : public testing::Test
{
protected:
    // The mailbox exists before the camera starts. Sound is turned on at the simulated camera for
    // every test, and a row that needs it off sets it again.
    void SetUp() override
    {
        m_mailbox = GuiMailbox::Create();
        ASSERT_TRUE(m_camera.start());
        m_camera.setServerAudio(1);
    }

    // The CameraAudio goes first, while the mailbox it was given is still open, and only then is
    // the mailbox closed.
    void TearDown() override
    {
        m_audio.reset();
        m_mailbox->Close();
    }

    std::string OutputFile() const
    {
        return m_dir.filePath(QStringLiteral("out.raw")).toStdString();
    }
    // This is the device string for the file plugin, writing raw samples to out.raw in the
    // temporary directory.
    std::string FileDevice() const { return "file:'" + OutputFile() + "',raw"; }

    // Each handed-over block is copied into m_blocks before m_onBlock runs, so a hook sees a count
    // that already includes its own block. Making a new CameraAudio replaces, and so destroys, any
    // earlier one.
    CameraAudio &MakeAudio(const std::string &device)
    {
        CameraAudio::Handlers handlers;
        handlers.block = [this](const uint8_t *pcm, size_t size) {
            m_blocks.emplace_back(pcm, pcm + size);
            if (m_onBlock)
                m_onBlock(pcm, size);
        };
        handlers.deviceFailed = [this] { ++m_deviceFailures; };
        handlers.audioOff = [this](int32_t result) { m_audioOff = result; };
        m_audio = std::make_unique<CameraAudio>(m_mailbox, std::move(handlers), device);
        m_audio->SetRecordBlocks(true);
        return *m_audio;
    }

    bool WaitForBlocks(size_t count, int timeoutMs = 10000)
    {
        return waitUntil([&] { return m_blocks.size() >= count; }, timeoutMs);
    }

    Block PlayedBytes() const { return ReadFileBytes(OutputFile()); }

    QTemporaryDir m_dir;
    vxsim::SimCamera m_camera;
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::unique_ptr<CameraAudio> m_audio;
    std::vector<Block> m_blocks;
    std::function<void(const uint8_t *, size_t)> m_onBlock;
    int m_deviceFailures = 0;
    std::optional<int32_t> m_audioOff;
};

// The tone the simulated camera sends, from the start of an answer.
std::vector<int16_t> Tone(size_t samples)
{
    std::vector<int16_t> tone(samples);
    for (size_t i = 0; i < samples; ++i)
        tone[i] = vxsim::AudioSource::sample(i);
    return tone;
}

// ---- playing --------------------------------------------------------------------------------

struct FormatCase {
    const char *name;
    int32_t format;
    double minSnrDb; // PCM arrives unchanged; ADPCM as closely as its codes allow
};

class CameraAudioPlays : public CameraAudioTest, public testing::WithParamInterface<FormatCase>
{
};

// Waits for thirty blocks and then stops. It checks in turn the format asked for, each block's
// size, that the file matches what was offered, and the tone's quality.
TEST_P(CameraAudioPlays, plays_the_camera_sound_and_offers_each_block_to_recording)
{
    CameraAudio &audio = MakeAudio(FileDevice());
    ASSERT_TRUE(audio.Start(m_camera.adminUrl(), GetParam().format));
    ASSERT_TRUE(WaitForBlocks(30));
    ASSERT_TRUE(audio.Stop());

    // Format 1 must ask the camera for ADPCM and 0 for PCM, as the last request line shows.
    EXPECT_EQ(m_camera.lastRequestLine().find(
                  GetParam().format == 1 ? "Format=Adpcm" : "Format=Pcm") != std::string::npos,
              true);
    for (const Block &b : m_blocks)
        ASSERT_EQ(b.size(), AudioOutput::kBlockBytes);
    // What was played is what recording was offered, block for block. The device may have
    // taken one block more than the GUI thread saw before the stop, or one less: each block is
    // offered before it is written, and the stop ends a write under way.
    const Block played = PlayedBytes();
    ASSERT_EQ(played.size() % AudioOutput::kBlockBytes, 0U);
    // The counts may differ by one block either way: with 30 blocks seen, the file may hold 29 to
    // 31 blocks.
    ASSERT_GE(played.size() / AudioOutput::kBlockBytes + 1, m_blocks.size());
    ASSERT_LE(played.size() / AudioOutput::kBlockBytes, m_blocks.size() + 1);
    Block offered;
    for (const Block &b : m_blocks)
        offered.insert(offered.end(), b.begin(), b.end());
    // Compared only over the shorter of the two, since either one may hold one block more.
    const size_t common = std::min(offered.size(), played.size());
    EXPECT_TRUE(std::equal(offered.begin(), offered.begin() + common, played.begin()));

    const std::vector<int16_t> samples = Samples(played);
    // This works against the tone from sample 0 because the file starts with the answer's first
    // sample.
    EXPECT_GE(audiotest::SnrDb(Tone(samples.size()), samples), GetParam().minSnrDb);
    EXPECT_FALSE(m_audioOff.has_value()) << "a stop leaves the Audio switch alone";
    EXPECT_EQ(m_deviceFailures, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, CameraAudioPlays,
                         testing::Values(FormatCase{"Pcm", 0, 200.0}, FormatCase{"Adpcm", 1, 20.0}),
                         [](const auto &row) { return std::string(row.param.name); });

// Restarts the camera on its old port while playing. A short reconnect try time lets the thread
// come back to it quickly.
TEST_F(CameraAudioTest, decodes_every_new_answer_from_rest)
{
    CameraAudio &audio = MakeAudio(FileDevice());
    audio.SetReconnectTryTime(1);
    ASSERT_TRUE(audio.Start(m_camera.adminUrl(), 1));
    ASSERT_TRUE(WaitForBlocks(10));
    // The camera goes away mid-answer and comes back: the thread reconnects and the new answer
    // starts again at the first sample of the tone, with a decoder in its starting state.
    const uint16_t port = m_camera.port();
    m_camera.stop();
    // The blocks up to here belong to the first answer; ten more are awaited after the restart.
    const size_t firstAnswer = m_blocks.size();
    ASSERT_TRUE(m_camera.start(port));
    m_camera.setServerAudio(1);
    ASSERT_TRUE(WaitForBlocks(firstAnswer + 10));
    audio.Stop();

    EXPECT_GE(m_camera.requestCount("/GetAudioData.cgi"), 1);
    // Searches from the second block on for a copy of the first one. A restarted tone decoded from
    // a fresh state gives the same first block again.
    const auto again = std::find(m_blocks.begin() + 1, m_blocks.end(), m_blocks.front());
    ASSERT_NE(again, m_blocks.end()) << "no block of the second answer decoded like the first";
    // Less than the tone's period (2 s) of sound, so the match can only be the new answer.
    EXPECT_LT(m_blocks.size(), 100U);
    // The block after the match must equal the second block too, so the match is the start of a
    // repeat and not a single block that happens to be the same.
    EXPECT_EQ(*(again + 1), m_blocks[1]);
}

// ---- ending on its own ---------------------------------------------------------------------

struct EndCase {
    const char *name;
    int serverAudio;
    const char *password;
    bool noDevice;
    bool cameraDown; // with retries not allowed
    // This is the value audioOff must report for the row; deviceFailures counts the calls to
    // deviceFailed expected.
    int32_t result;
    int deviceFailures;
};

class CameraAudioEnds : public CameraAudioTest, public testing::WithParamInterface<EndCase>
{
};

// In each row the thread ends without Stop being called. The test waits up to 15 s for audioOff,
// then checks its reason, the device failures, that no block arrived and that the thread no longer
// runs.
TEST_P(CameraAudioEnds, turns_sound_off_and_says_why)
{
    const EndCase &c = GetParam();
    m_camera.setServerAudio(c.serverAudio);
    const std::string url = m_camera.url("admin", c.password);
    if (c.cameraDown)
        m_camera.stop();
    CameraAudio &audio = MakeAudio(c.noDevice ? "varnex_no_such_device" : FileDevice());
    // No retries with the camera stopped must end in RetriesExhausted. The other rows allow 100
    // tries, so they end for their own reason and not by running out.
    audio.SetReconnectTryNum(c.cameraDown ? 0 : 100);
    audio.SetReconnectTryTime(0);
    ASSERT_TRUE(audio.Start(url, 0));

    ASSERT_TRUE(waitUntil([&] { return m_audioOff.has_value(); }, 15000));
    EXPECT_EQ(*m_audioOff, c.result);
    EXPECT_EQ(m_deviceFailures, c.deviceFailures);
    EXPECT_FALSE(audio.IsRunning());
    EXPECT_TRUE(m_blocks.empty());
    // With the camera's audio off, the status request is made exactly once and is not retried.
    if (c.serverAudio == 0) {
        EXPECT_EQ(m_camera.requestCount("/GetStatus.cgi"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CameraAudioEnds,
    testing::Values(EndCase{"camera_audio_off", 0, "admin", false, false, CameraAudio::Stopped, 0},
                    EndCase{"refused_credentials", 1, "wrong", false, false, CameraAudio::Fatal, 0},
                    EndCase{"no_sound_device", 1, "admin", true, false, CameraAudio::Fatal, 1},
                    EndCase{"camera_down_no_retries", 1, "admin", false, true,
                            CameraAudio::RetriesExhausted, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- stopping -------------------------------------------------------------------------------

struct StopCase {
    const char *name;
    vxsim::StallPoint stall;
    const char *stallPath;
    bool cameraDown; // the thread waits to retry
};

class CameraAudioStops : public CameraAudioTest, public testing::WithParamInterface<StopCase>
{
};

// Wherever the thread waits, Stop must return true within 2000 ms and leave no abandoned thread.
// It must also not fire audioOff, because a stop is not an ending of the thread's own.
TEST_P(CameraAudioStops, ends_within_the_wait_wherever_it_waits)
{
    const StopCase &c = GetParam();
    vxsim::Faults faults;
    faults.stall = c.stall;
    faults.stallPath = c.stallPath;
    m_camera.setFaults(faults);
    const std::string url = m_camera.adminUrl();
    if (c.cameraDown)
        m_camera.stop();
    CameraAudio &audio = MakeAudio(FileDevice());
    // A long retry time keeps the camera-down row in its wait before retrying, so Stop has to end
    // that wait.
    audio.SetReconnectTryTime(60);
    ASSERT_TRUE(audio.Start(url, 0));
    // Each row waits until the thread is where its name says. That means 300 ms of events while it
    // waits to retry, three blocks while it plays, or the stalled request reaching the camera.
    if (c.cameraDown)
        testsupport::runEventsFor(300);
    else if (c.stall == vxsim::StallPoint::None)
        ASSERT_TRUE(WaitForBlocks(3));
    else
        ASSERT_TRUE(m_camera.waitForRequests(c.stallPath, 1, 5000));

    EXPECT_TRUE(audio.Stop(std::chrono::milliseconds(2000)));
    EXPECT_EQ(audio.AbandonedCount(), 0U);
    EXPECT_FALSE(audio.IsRunning());
    // Runs pending GUI-thread work, so that a late audioOff would show up before the check below.
    testsupport::runEventsFor(50);
    EXPECT_FALSE(m_audioOff.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Places, CameraAudioStops,
    testing::Values(
        StopCase{"playing", vxsim::StallPoint::None, "", false},
        StopCase{"waiting_to_retry", vxsim::StallPoint::None, "", true},
        StopCase{"status_unanswered", vxsim::StallPoint::BeforeHeaders, "/GetStatus.cgi", false},
        StopCase{"answer_silent", vxsim::StallPoint::AfterHeaders, "/GetAudioData.cgi", false}),
    [](const auto &row) { return std::string(row.param.name); });

// A second Start with format 1 while playing: the camera must see two audio requests, the last one
// asking for ADPCM, and no thread may count as abandoned.
TEST_F(CameraAudioTest, start_while_playing_replaces_the_thread)
{
    CameraAudio &audio = MakeAudio(FileDevice());
    ASSERT_TRUE(audio.Start(m_camera.adminUrl(), 0));
    ASSERT_TRUE(WaitForBlocks(3));
    ASSERT_TRUE(audio.Start(m_camera.adminUrl(), 1));
    // Cleared after the second Start, so three more blocks are awaited after the replacement.
    m_blocks.clear();
    ASSERT_TRUE(WaitForBlocks(3));
    audio.Stop();

    EXPECT_EQ(m_camera.requestCount("/GetAudioData.cgi"), 2);
    EXPECT_NE(m_camera.lastRequestLine().find("Format=Adpcm"), std::string::npos);
    EXPECT_EQ(audio.AbandonedCount(), 0U);
}

// ---- recording ------------------------------------------------------------------------------

class NoHost : public CaptureRecorderHost
{
public:
    // Every host callback does nothing; this recording's status and warnings are not checked.
    void ShowRecordStatus(const QString &) override {}
    void ShowIndicator(int, int) override {}
    void SetRecordMenuText(const QString &) override {}
    void PostWarning(const QString &, const QString &) override {}
};

// Bytes of the first audio stream of an AVI file as ffprobe reads its packets; -1 when it
// finds no audio stream.
int64_t AudioBytesByFfprobe(const std::string &path, std::string &codec)
{
    bool ok = false;
    // Asks ffprobe about the first audio stream only: its codec name, rate and channels, and each
    // packet's size, as JSON.
    const QByteArray json =
        audiotest::RunTool(QStringLiteral("ffprobe"),
                           {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=codec_name,sample_rate,channels:packet=size", "-of", "json",
                            QString::fromStdString(path)},
                           ok);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonArray streams = root[QStringLiteral("streams")].toArray();
    // A failed run, or a file without an audio stream, returns -1 before codec is written.
    if (!ok || streams.isEmpty())
        return -1;
    const QJsonObject stream = streams.first().toObject();
    // sample_rate is read as a string and channels as a number, giving for example "pcm_s16le 8000
    // 1".
    codec = stream[QStringLiteral("codec_name")].toString().toStdString() + " " +
            stream[QStringLiteral("sample_rate")].toString().toStdString() + " " +
            std::to_string(stream[QStringLiteral("channels")].toInt());
    int64_t bytes = 0;
    // Packet sizes are read as strings too, so each one is parsed before it is added.
    for (const auto &p : root[QStringLiteral("packets")].toArray())
        bytes += p.toObject()[QStringLiteral("size")].toString().toLongLong();
    return bytes;
}

struct RecordCase {
    const char *name;
    bool autoFrame;
};

class CameraAudioRecords : public CameraAudioTest, public testing::WithParamInterface<RecordCase>
{
};

// Each block goes to RecordAudio in the handler, and each tenth block (counts 10, 20 and so on)
// adds a picture, so sound falls between pictures. With auto frame off, the file must still have a
// pcm_s16le 8000 Hz mono stream, but with no audio bytes in it.
TEST_P(CameraAudioRecords, camera_sound_reaches_the_avi_file_with_auto_frame)
{
    NoHost host;
    CaptureRecorder recorder(host);
    recorder.SetAviPath(m_dir.path());
    recorder.SetAviPre(QStringLiteral("cam"));
    recorder.SetAutoFrame(GetParam().autoFrame);
    ASSERT_TRUE(recorder.SetAvi(true).ok);
    const Bytes jpeg = EncodeJpeg(320, 240);
    recorder.RecordPicture(jpeg.data(), jpeg.size());
    // The control hands the blocks over on its GUI thread, between pictures.
    m_onBlock = [&](const uint8_t *pcm, size_t size) {
        recorder.RecordAudio(pcm, size);
        if (m_blocks.size() % 10 == 0)
            recorder.RecordPicture(jpeg.data(), jpeg.size());
    };
    CameraAudio &audio = MakeAudio(FileDevice());
    ASSERT_TRUE(audio.Start(m_camera.adminUrl(), 1));
    ASSERT_TRUE(WaitForBlocks(40));
    audio.Stop();
    // Counted after Stop. With auto frame on, the file's audio must be this count times
    // kBlockBytes; for example, 40 blocks give 40 block sizes.
    const size_t handed = m_blocks.size();
    // The file is read only once CloseAviFile has returned 0.
    ASSERT_EQ(recorder.CloseAviFile(), 0);

    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    std::string codec;
    const int64_t bytes =
        AudioBytesByFfprobe(QDir(m_dir.path()).filePath(files.first()).toStdString(), codec);
    EXPECT_EQ(codec, "pcm_s16le 8000 1");
    EXPECT_EQ(bytes, GetParam().autoFrame ? int64_t(handed * AudioOutput::kBlockBytes) : 0);
}

INSTANTIATE_TEST_SUITE_P(AutoFrame, CameraAudioRecords,
                         testing::Values(RecordCase{"on", true}, RecordCase{"off", false}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
