// SPDX-License-Identifier: MIT
#include "CaptureRecorder.h"
#include "MediaFile.h"
#include "WriteFaults.h"

#include "TestJpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>

#include <sys/mount.h>
#include <unistd.h>

using namespace tavlin;

namespace
{

// Stands in for the window: it draws nothing and only keeps every status text, indicator icon,
// menu text and warning the recorder sends, so tests can check them afterwards.
class FakeHost : public CaptureRecorderHost
{
public:
    void ShowRecordStatus(const QString &text) override { statuses.push_back(text); }
    void ShowIndicator(int slot, int icon) override { indicators.emplace_back(slot, icon); }
    void SetRecordMenuText(const QString &text) override { menuText = text; }
    void PostWarning(const QString &caption, const QString &text) override
    {
        warnings.emplace_back(caption, text);
    }
    // Gives an empty string when no status was shown yet, so a comparison simply fails instead of
    // reading past an empty vector.
    QString LastStatus() const { return statuses.empty() ? QString() : statuses.back(); }

    std::vector<QString> statuses;
    std::vector<std::pair<int, int>> indicators;
    std::vector<std::pair<QString, QString>> warnings;
    QString menuText;
};

// A recorder in a fresh folder, with a clock the test moves and a stamp that counts, so that
// file names sort in the order they were written.
class CaptureRecorderTest : public testing::Test
{
protected:
    // The clock lambda returns m_nowMs, which only Feed moves. The stamp lambda counts up and pads
    // to six digits, so the first name gets "2026_1_1_0_0_0_000001", the second "..._000002", and
    // Files, which sorts by name, lists them in the order they were written.
    CaptureRecorderTest()
        : m_recorder(std::make_unique<CaptureRecorder>(
              m_host, [this] { return m_nowMs; },
              [this] {
                  return QStringLiteral("2026_1_1_0_0_0_%1")
                      .arg(++m_stamps, 6, 10, QLatin1Char('0'));
              }))
    {
        // Both kinds write into the temporary folder with the prefix "cam"; tests below depend on
        // this for names such as "cam_2026_..." and the sub-folder "cam1".
        m_recorder->SetDownloadPath(Folder());
        m_recorder->SetAviPath(Folder());
        m_recorder->SetDownloadPrefix(QStringLiteral("cam"));
        m_recorder->SetAviPre(QStringLiteral("cam"));
    }

    // Runs after every test, while m_recorder still exists, and checks that each AVI file in the
    // folder can be read.
    void TearDown() override { ExpectEveryAviReadable(Folder().toStdString()); }

    QString Folder() const { return m_dir.path(); }
    // Hidden files are listed too, so a leftover dot-file from an unfinished write is seen; an
    // empty folder argument means the test folder.
    QStringList Files(const QString &filter, const QString &folder = {}) const
    {
        return QDir(folder.isEmpty() ? Folder() : folder)
            .entryList({filter}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::string PathOf(const QString &name) const
    {
        return QDir(Folder()).filePath(name).toStdString();
    }
    // The clock moves before each picture, so with the default step the first picture is recorded
    // at 1100 ms, and pictures come 100 ms apart, which is 10 per second for the AVI rate checks.
    void Feed(const Bytes &jpeg, int times = 1, int64_t stepMs = 100)
    {
        for (int i = 0; i < times; ++i) {
            m_nowMs += stepMs;
            m_recorder->RecordPicture(jpeg.data(), jpeg.size());
        }
    }
    // Background writing, with this test's thread as the window thread: what the writer
    // thread posts waits for Settle().
    void WriteInBackground()
    {
        // The writer thread calls this, so the queue is locked; the calls only run later, in
        // Settle, on the test's own thread.
        m_recorder->SetWriteInBackground(true, [this](std::function<void()> call) {
            std::lock_guard lock(m_postedMutex);
            m_posted.push_back(std::move(call));
        });
    }
    // The writer has done what it was given, and the window thread has handled its reports.
    void Settle()
    {
        // Waiting first makes sure the writer has posted all its reports before the queue is
        // emptied.
        ASSERT_TRUE(m_recorder->WaitForMoves(std::chrono::seconds(10)));
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard lock(m_postedMutex);
            // The calls are swapped out and run after the lock is released, so a call that posts
            // again does not try to take the mutex it already holds.
            posted.swap(m_posted);
        }
        for (auto &call : posted)
            call();
    }

    QTemporaryDir m_dir;
    FakeHost m_host;
    int64_t m_nowMs = 1000;
    int m_stamps = 0;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    // Declared last so it is built after, and destroyed before, the host, clock, stamps and queue
    // its lambdas use.
    std::unique_ptr<CaptureRecorder> m_recorder;
};

TEST_F(CaptureRecorderTest, jpeg_number_limit_writes_three_then_stops)
{
    ASSERT_TRUE(m_recorder->SetDownType(1).ok);
    ASSERT_TRUE(m_recorder->SetDownloadNum(3).ok);
    m_recorder->SetDownload(true);
    const Bytes jpeg = EncodeJpeg(64, 48);
    // Down type 1 counts pictures: after three, none remain.
    Feed(jpeg, 3);
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("3 jpeg down, remain 0"));
    // The fourth picture is not saved; it finds the limit reached, ends the download and sets slot
    // 0 to the stop icon.
    Feed(jpeg);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 3);
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("Save JPEG over."));
    EXPECT_FALSE(m_recorder->Download());
    EXPECT_EQ(m_host.indicators.back(), std::make_pair(0, CaptureRecorder::kIconStop));
    Feed(jpeg);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 3);
}

TEST_F(CaptureRecorderTest, save_interval_writes_pictures_one_four_seven)
{
    ASSERT_TRUE(m_recorder->SetSaveIntervalNum(3).ok);
    m_recorder->SetDownload(true);
    std::vector<Bytes> pictures;
    for (int i = 1; i <= 8; ++i) {
        // Each picture gets its own grey level (i * 20), so the saved files' bytes show which
        // pictures were kept: with an interval of 3 these are the first, fourth and seventh.
        pictures.push_back(EncodeJpeg(32, 32, false, false, 80, uint8_t(i * 20)));
        Feed(pictures.back());
    }
    const QStringList files = Files(QStringLiteral("*.jpg"));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(ReadFileBytes(PathOf(files[0])), pictures[0]);
    EXPECT_EQ(ReadFileBytes(PathOf(files[1])), pictures[3]);
    EXPECT_EQ(ReadFileBytes(PathOf(files[2])), pictures[6]);
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("3 jpeg down"));
}

TEST_F(CaptureRecorderTest, pictures_recorded_within_one_millisecond_keep_a_file_each)
{
    // A second recorder on the same host and folder, with the real clock and stamps, so twenty
    // pictures may fall in one millisecond and still each need their own name.
    CaptureRecorder recorder(m_host); // the real clock and stamps
    recorder.SetDownloadPath(Folder());
    recorder.SetDownload(true);
    const Bytes jpeg = EncodeJpeg(16, 16);
    constexpr int kBurst = 20;
    for (int i = 0; i < kBurst; ++i)
        recorder.RecordPicture(jpeg.data(), jpeg.size());
    EXPECT_EQ(recorder.JpegCount(), kBurst);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), kBurst);
}

TEST_F(CaptureRecorderTest, jpeg_5001_goes_into_the_created_sub_folder)
{
    m_recorder->SetDownload(true);
    const Bytes jpeg = EncodeJpeg(8, 8);
    // A step of 1 ms keeps the clock small; the 5000 pictures fill the main folder exactly.
    Feed(jpeg, 5000, 1);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 5000);
    EXPECT_FALSE(QFileInfo(Folder() + QStringLiteral("/cam1")).exists());
    // The 5001st picture goes into a sub-folder named after the prefix with "1" appended, made on
    // demand, and raises no warning.
    Feed(jpeg, 1, 1);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 5000);
    const QStringList sub = Files(QStringLiteral("*.jpg"), Folder() + QStringLiteral("/cam1"));
    ASSERT_EQ(sub.size(), 1);
    EXPECT_TRUE(sub[0].startsWith(QStringLiteral("cam_")));
    EXPECT_TRUE(m_host.warnings.empty());
}

TEST_F(CaptureRecorderTest, jpeg_size_limit_in_kbytes_stays_below_the_limit)
{
    ASSERT_TRUE(m_recorder->SetDownloadSize(500).ok);
    EXPECT_EQ(m_recorder->DownloadSize(), 500);
    ASSERT_TRUE(m_recorder->SetDownType(2).ok);
    m_recorder->SetDownload(true);
    // Down type 2 limits the total size; each picture here is exactly 10000 bytes, so the total is
    // exact.
    const Bytes jpeg = JpegOfSize(64, 48, 10000);
    Feed(jpeg, 60);
    // 51 pictures make 510,000 bytes; the 52nd would reach 520,000 >= 512,000.
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 51);
    EXPECT_FALSE(m_recorder->Download());
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("Save JPEG over."));
}

TEST_F(CaptureRecorderTest, jpeg_status_texts_follow_the_limit_kind)
{
    const Bytes jpeg = JpegOfSize(64, 48, 2048);
    struct Row {
        int type;
        QString text;
    };
    // After two pictures: type 0 has no limit; type 1 shows 98 left, from a count limit of 100;
    // type 2 shows 2 × 2048 = 4096 bytes as 4k of 1000k; type 3 shows two 1500 ms steps as 3s of
    // 10s.
    const Row rows[] = {{0, QStringLiteral("2 jpeg down")},
                        {1, QStringLiteral("2 jpeg down, remain 98")},
                        {2, QStringLiteral("4k/1000k jpeg down")},
                        {3, QStringLiteral("3s/10s jpeg down")}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_TRUE(m_recorder->SetDownType(row.type).ok);
        m_recorder->SetDownload(true);
        Feed(jpeg, 2, 1500);
        EXPECT_EQ(m_host.LastStatus(), row.text);
        // Stopping between rows restarts the counts, so every row again reports two pictures.
        m_recorder->SetDownload(false);
    }
}

TEST_F(CaptureRecorderTest, saved_jpeg_has_app7_where_the_camera_put_app1)
{
    Bytes jpeg = EncodeJpeg(32, 32);
    // An APP1 segment after SOI, and a second FF E1 pair later that must stay.
    const Bytes app1{0xFF, 0xE1, 0x00, 0x06, 0x01, 0x02, 0xFF, 0xE1};
    // Inserted at offset 2, straight after the SOI marker, so the marker byte is at index 3 and
    // the later FF E1 pair at indexes 8 and 9.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    m_recorder->SetDownload(true);
    m_recorder->SetAvi(true);
    Feed(jpeg);
    // The AVI file only appears in the folder once recording is switched off and the file is
    // closed.
    m_recorder->SetAvi(false);
    const Bytes saved = ReadFileBytes(PathOf(Files(QStringLiteral("*.jpg")).value(0)));
    ASSERT_EQ(saved.size(), jpeg.size());
    // Only the first marker byte changes, from E1 to E7; the file keeps its size and the later E1
    // at index 9 stays.
    EXPECT_EQ(saved[3], 0xE7);
    EXPECT_EQ(saved[9], 0xE1);
    Bytes expect = jpeg;
    expect[3] = 0xE7;
    EXPECT_EQ(saved, expect);
    const Bytes avi = ReadFileBytes(PathOf(Files(QStringLiteral("*.avi")).value(0)));
    // The AVI copy holds the picture as received, APP1 marker included, starting at the offset
    // where the test expects the first frame.
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), avi.begin() + 2056));
}

TEST_F(CaptureRecorderTest, two_pictures_per_avi_file)
{
    ASSERT_TRUE(m_recorder->SetJpgNumInAvi(2).ok);
    m_recorder->SetAvi(true);
    // Starting AVI recording switches the menu entry to its stop text.
    EXPECT_EQ(m_host.menuText, QStringLiteral("Stop Image Recording"));
    // With two pictures per file, six pictures give three files.
    Feed(EncodeJpeg(320, 240), 6);
    const QStringList files = Files(QStringLiteral("*.avi"));
    ASSERT_EQ(files.size(), 3);
    for (const QString &f : files) {
        EXPECT_TRUE(f.startsWith(QStringLiteral("cam_2026_")));
        const ProbeResult r = ProbeAvi(PathOf(f));
        EXPECT_EQ(r.videoFrames, 2);
        EXPECT_EQ(r.decodeErrors, "");
        // Pictures 100 ms apart with the measured rate: 10 per second.
        EXPECT_EQ(U32(ReadFileBytes(PathOf(f)), 32), 100000U);
    }
    EXPECT_EQ(m_recorder->AviFilesCompleted(), 3);
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("  0s avi down"));
}

// Down AVI type 1 limits the number of pictures.
TEST_F(CaptureRecorderTest, avi_number_limit_writes_one_file_and_stops)
{
    ASSERT_TRUE(m_recorder->SetDownAviType(1).ok);
    ASSERT_TRUE(m_recorder->SetAviDownNum(5).ok);
    m_recorder->SetAvi(true);
    const Bytes jpeg = EncodeJpeg(320, 240);
    Feed(jpeg, 5);
    // Five pictures reach the limit, but the file is not written yet.
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("  5/5jpeg to avi"));
    EXPECT_TRUE(Files(QStringLiteral("*.avi")).isEmpty());
    // The sixth picture finds the limit reached: it closes the file with five pictures, is not
    // added, and recording stops.
    Feed(jpeg);
    const QStringList files = Files(QStringLiteral("*.avi"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ProbeAvi(PathOf(files[0])).videoFrames, 5);
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("Save avi over."));
    EXPECT_FALSE(m_recorder->Avi());
    EXPECT_EQ(m_host.menuText, QStringLiteral("Image Recording..."));
}

TEST_F(CaptureRecorderTest, audio_enters_the_avi_only_with_auto_frame)
{
    // 16000 bytes of a constant value, fed between two pictures.
    const Bytes audio(16000, 3);
    const Bytes jpeg = EncodeJpeg(320, 240);
    for (bool autoFrame : {true, false}) {
        SCOPED_TRACE(autoFrame);
        m_recorder->SetAutoFrame(autoFrame);
        m_recorder->SetAvi(true);
        Feed(jpeg);
        m_recorder->RecordAudio(audio.data(), audio.size());
        Feed(jpeg);
        // Switching off closes this round's file; the counting stamps make files.back() the newest
        // one.
        m_recorder->SetAvi(false);
        const QStringList files = Files(QStringLiteral("*.avi"));
        ASSERT_FALSE(files.isEmpty());
        const Bytes avi = ReadFileBytes(PathOf(files.back()));
        // The value read at offset 290 must equal the 16000 audio bytes given with auto frame, and
        // 0 without it.
        EXPECT_EQ(U32(avi, 290), autoFrame ? 16000U : 0U);
        // AviFrame 6 without the measured rate.
        EXPECT_EQ(U32(avi, 32), autoFrame ? 100000U : 166666U);
    }
}

// Which prefix gets the name the recorder cannot use: true for the JPEG prefix, false for the AVI
// prefix.
struct PrefixCase {
    const char *name;
    bool jpegBad;
};

class CaptureRecorderPrefix : public CaptureRecorderTest,
                              public testing::WithParamInterface<PrefixCase>
{
};

TEST_P(CaptureRecorderPrefix, bad_prefix_stops_only_its_kind)
{
    const bool jpegBad = GetParam().jpegBad;
    const QString bad = QStringLiteral("cam?1");
    if (jpegBad)
        m_recorder->SetDownloadPrefix(bad);
    else
        m_recorder->SetAviPre(bad);
    m_recorder->SetDownload(true);
    m_recorder->SetAvi(true);
    // Three pictures, but only one warning is expected, since the bad kind stops at its first
    // failure.
    Feed(EncodeJpeg(320, 240), 3);

    ASSERT_EQ(m_host.warnings.size(), 1U);
    EXPECT_EQ(m_host.warnings[0].first, QStringLiteral("Create file error"));
    EXPECT_EQ(m_host.warnings[0].second,
              QStringLiteral("Can't create file!\nPlease check the prefix name \"cam?1\".\nNow "
                             "stop the current record service."));
    EXPECT_EQ(m_recorder->Download(), !jpegBad);
    EXPECT_EQ(m_recorder->Avi(), jpegBad);
    // The other kind keeps running, so recording as a whole goes on.
    EXPECT_TRUE(m_recorder->IsRecording());
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), jpegBad ? 0 : 3);
    m_recorder->SetAvi(false);
    // The good AVI only shows up after SetAvi(false) closes it.
    EXPECT_EQ(Files(QStringLiteral("*.avi")).size(), jpegBad ? 1 : 0);
    // Nothing with the bad name was left in the folder.
    EXPECT_EQ(Files(QStringLiteral("*cam?1*")).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(CaptureRecorder, CaptureRecorderPrefix,
                         testing::Values(PrefixCase{"jpeg_prefix", true},
                                         PrefixCase{"avi_prefix", false}),
                         [](const testing::TestParamInfo<PrefixCase> &row) {
                             return row.param.name;
                         });

TEST_F(CaptureRecorderTest, missing_folder_names_the_path)
{
    const QString missing = Folder() + QStringLiteral("/gone");
    // A folder that does not exist; the recorder must not create it, unlike SaveCurrentJpg below.
    m_recorder->SetDownloadPath(missing);
    m_recorder->SetDownload(true);
    Feed(EncodeJpeg(32, 32));
    ASSERT_EQ(m_host.warnings.size(), 1U);
    EXPECT_EQ(m_host.warnings[0].second,
              QStringLiteral("Can't create file!\nPlease check the path \"") + missing +
                  QStringLiteral("\".\nNow stop the current record service."));
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("Save JPEG over."));
    EXPECT_FALSE(QFileInfo(missing).exists());
}

struct FullCase {
    const char *name;
    bool avi;
    // The 1-based number of the first write that fails.
    int failFromWrite;
    int failWrites;            // 0: the disk stays full
    std::vector<int> aviFiles; // pictures in each AVI file written, in order
    bool leftForRecovery;      // an unfinished file waits for space to come back
};

// Each case on the window thread and with background writing, which must end the same way.
class CaptureRecorderDiskFull : public CaptureRecorderTest,
                                public testing::WithParamInterface<std::tuple<FullCase, bool>>
{
};

TEST_P(CaptureRecorderDiskFull, failed_write_warns_and_stops_that_kind)
{
    // Each case runs twice, on the test's thread and with background writing, and both must end
    // with the same warnings, statuses and files.
    const auto &[c, background] = GetParam();
    auto faults = std::make_shared<WriteFaults>();
    faults->failFromWrite = c.failFromWrite;
    faults->failWrites = c.failWrites;
    m_recorder->SetWriteFaults(faults);
    if (background)
        WriteInBackground();
    ASSERT_TRUE(m_recorder->SetJpgNumInAvi(2).ok);
    m_recorder->SetDownload(!c.avi);
    m_recorder->SetAvi(c.avi);
    Feed(EncodeJpeg(320, 240), 8);
    // In the background the warning and statuses arrive as posted calls, so they are only seen
    // after Settle runs them.
    if (background)
        Settle();

    ASSERT_EQ(m_host.warnings.size(), 1U);
    EXPECT_EQ(m_host.warnings[0].first, QStringLiteral("Save file error"));
    EXPECT_EQ(m_host.warnings[0].second,
              c.avi ? QStringLiteral("Can't save avi file to disk!\nPlease check disk free "
                                     "space, maybe the disk is full.")
                    : QStringLiteral("Can't save image to disk!\nPlease check disk free space, "
                                     "maybe the disk is full."));
    EXPECT_FALSE(m_recorder->Download());
    EXPECT_FALSE(m_recorder->Avi());
    EXPECT_FALSE(m_recorder->IsRecording());
    // The terminate status must appear somewhere, but the last status is the normal end text.
    const bool sawTerminate =
        std::find(m_host.statuses.begin(), m_host.statuses.end(),
                  c.avi ? QStringLiteral("Save AVI terminate.")
                        : QStringLiteral("Save JPEG terminate.")) != m_host.statuses.end();
    EXPECT_TRUE(sawTerminate);
    EXPECT_EQ(m_host.LastStatus(),
              c.avi ? QStringLiteral("Save avi over.") : QStringLiteral("Save JPEG over."));
    // What was written before the disk filled stays whole.
    if (c.avi) {
        std::vector<int> frames;
        for (const QString &f : Files(QStringLiteral("*.avi")))
            frames.push_back(ProbeAvi(PathOf(f)).videoFrames);
        EXPECT_EQ(frames, c.aviFiles);
        // Dot-files are the unfinished files; their count depends on the case.
        EXPECT_EQ(Files(QStringLiteral(".*")).size(), c.leftForRecovery ? 2 : 0);
    } else {
        // Each picture takes one write, so writes before the failing one each left a whole file:
        // failing from write 3 leaves 2.
        EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), c.failFromWrite - 1);
        EXPECT_TRUE(Files(QStringLiteral(".*")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    CaptureRecorder, CaptureRecorderDiskFull,
    // An AVI file of two pictures takes five writes: its companion, two pictures, index,
    // headers.
    testing::Combine(
        testing::Values(FullCase{"jpeg_third_write", false, 3, 0, {}, false},
                        FullCase{"avi_first_picture", true, 2, 0, {}, false},
                        FullCase{"avi_second_file_second_picture", true, 8, 1, {2, 1}, false},
                        FullCase{"avi_second_file_headers", true, 10, 0, {2}, true}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<FullCase, bool>> &row) {
        // Names the case and adds "_in_background" for the background run.
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) ? "_in_background" : "");
    });

// The same on a real, small file system: needs root to mount one.
class CaptureRecorderRealDiskFull : public CaptureRecorderTest
{
protected:
    // Runs after the fixture's constructor, so these paths replace the ones it set.
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        m_mount = Folder() + QStringLiteral("/small");
        QDir().mkpath(m_mount);
        // A 400k tmpfs inside the temporary folder.
        if (::mount("tmpfs", m_mount.toLocal8Bit().constData(), "tmpfs", 0, "size=400k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        m_mounted = true;
        m_recorder->SetDownloadPath(m_mount);
        m_recorder->SetAviPath(m_mount);
    }
    void TearDown() override
    {
        // Destroying the recorder first writes any AVI still open, so it is checked before the
        // mount goes away.
        m_recorder.reset();
        if (m_mounted) {
            ExpectEveryAviReadable(m_mount.toStdString());
            ::umount2(m_mount.toLocal8Bit().constData(), MNT_DETACH);
        }
        // The base check then reads the AVIs in the outer folder.
        CaptureRecorderTest::TearDown();
    }

    QString m_mount;
    bool m_mounted = false;
};

TEST_F(CaptureRecorderRealDiskFull, recording_onto_a_full_disk_stops_and_keeps_earlier_files)
{
    ASSERT_TRUE(m_recorder->SetJpgNumInAvi(3).ok);
    m_recorder->SetDownload(true);
    m_recorder->SetAvi(true);
    // 40 pictures of 20000 bytes are 800000 bytes as JPEG files alone, and about as much again in
    // the AVIs, far more than the 400k that fit.
    const Bytes jpeg = JpegOfSize(320, 240, 20000);
    Feed(jpeg, 40);

    EXPECT_FALSE(m_recorder->Download());
    EXPECT_FALSE(m_recorder->Avi());
    // The JPEG and AVI kinds may each fail and warn on their own, so one or more warnings are
    // allowed.
    ASSERT_GE(m_host.warnings.size(), 1U);
    for (const auto &[caption, text] : m_host.warnings) {
        EXPECT_EQ(caption, QStringLiteral("Save file error"));
        EXPECT_TRUE(text.contains(QStringLiteral("maybe the disk is full."))) << text.toStdString();
    }
    const QStringList avis = Files(QStringLiteral("*.avi"), m_mount);
    EXPECT_FALSE(avis.isEmpty());
    EXPECT_FALSE(Files(QStringLiteral("*.jpg"), m_mount).isEmpty());
    // Full files of three pictures, and the one the disk filled up in with what it held.
    int shortFiles = 0;
    for (const QString &f : avis) {
        const ProbeResult r = ProbeAvi(QDir(m_mount).filePath(f).toStdString());
        EXPECT_GE(r.videoFrames, 1) << f.toStdString();
        EXPECT_LE(r.videoFrames, 3) << f.toStdString();
        shortFiles += r.videoFrames < 3 ? 1 : 0;
        EXPECT_EQ(r.decodeErrors, "");
    }
    // Only the file being written when the disk filled may hold fewer than three pictures.
    EXPECT_LE(shortFiles, 1);
    for (const QString &f : Files(QStringLiteral("*.jpg"), m_mount))
        EXPECT_EQ(ReadFileBytes(QDir(m_mount).filePath(f).toStdString()), jpeg);
    EXPECT_TRUE(Files(QStringLiteral(".*"), m_mount).isEmpty());
}

// put applies one setter; ok and error are the result it must give.
struct PropertyCase {
    const char *name;
    std::function<PropertyResult(CaptureRecorder &)> put;
    bool ok;
    const char *error;
};

class CaptureRecorderProperties : public CaptureRecorderTest,
                                  public testing::WithParamInterface<PropertyCase>
{
};

TEST_P(CaptureRecorderProperties, checks_values_when_set)
{
    const PropertyResult r = GetParam().put(*m_recorder);
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.error, QString::fromUtf8(GetParam().error));
}

using R = CaptureRecorder;
INSTANTIATE_TEST_SUITE_P(
    CaptureRecorder, CaptureRecorderProperties,
    testing::Values(
        PropertyCase{"down_type_4", [](R &r) { return r.SetDownType(4); }, false,
                     "Down Type error"},
        PropertyCase{"download_num_minus_1", [](R &r) { return r.SetDownloadNum(-1); }, true, ""},
        PropertyCase{"download_num_minus_2", [](R &r) { return r.SetDownloadNum(-2); }, false,
                     "DownloadNum is no less than 0 or -1"},
        PropertyCase{"download_size_0", [](R &r) { return r.SetDownloadSize(0); }, false,
                     "Download Total Size is greater than 0 and less 2000000"},
        PropertyCase{"download_size_2000001", [](R &r) { return r.SetDownloadSize(2000001); },
                     false, "Download Total Size is greater than 0 and less 2000000"},
        PropertyCase{"download_time_0", [](R &r) { return r.SetDownloadTime(0); }, false,
                     "Download Total Time is greater than 0 and less 2000000"},
        PropertyCase{"save_interval_0", [](R &r) { return r.SetSaveIntervalNum(0); }, false,
                     "the value should not be less than 0"},
        PropertyCase{"avi_type_minus_1", [](R &r) { return r.SetDownAviType(-1); }, false,
                     "Avi Down Type error"},
        PropertyCase{"avi_down_num_0", [](R &r) { return r.SetAviDownNum(0); }, false,
                     "the value should not be less than 1"},
        PropertyCase{"avi_total_size_0", [](R &r) { return r.SetAviTotalSize(0); }, false,
                     "Avi Total Size is greater than 0"},
        PropertyCase{"avi_total_time_0", [](R &r) { return r.SetAviTotalTime(0); }, false,
                     "Avi Total Time is greater than 0"},
        PropertyCase{"avi_frame_0", [](R &r) { return r.SetAviFrame(0); }, false,
                     "AviFrame is greater than 0"},
        PropertyCase{"avi_interval_0", [](R &r) { return r.SetAviSaveIntervalNum(0); }, false,
                     "the value should not be less than 1"},
        PropertyCase{"jpg_num_in_avi_10000", [](R &r) { return r.SetJpgNumInAvi(10000); }, false,
                     ""},
        PropertyCase{"jpg_num_in_avi_9999", [](R &r) { return r.SetJpgNumInAvi(9999); }, true, ""}),
    [](const testing::TestParamInfo<PropertyCase> &row) { return row.param.name; });

// Values are read back exactly as set, in the operator's units, up to the largest int.
TEST_F(CaptureRecorderTest, limits_read_back_in_operator_units)
{
    ASSERT_TRUE(m_recorder->SetDownloadTime(2000000).ok);
    EXPECT_EQ(m_recorder->DownloadTime(), 2000000);
    ASSERT_TRUE(m_recorder->SetAviTotalSize(2147483647).ok); // kept in bytes without overflow
    EXPECT_EQ(m_recorder->AviTotalSize(), 2147483647);
    ASSERT_TRUE(m_recorder->SetAviTotalTime(2147483647).ok);
    EXPECT_EQ(m_recorder->AviTotalTime(), 2147483647);
}

TEST_F(CaptureRecorderTest, dialog_start_and_menu_stop)
{
    // Starts both kinds; the JPEG status is shown first and the AVI status last.
    m_recorder->StartFromDialog(true, true);
    EXPECT_TRUE(m_recorder->IsRecording());
    EXPECT_EQ(m_host.menuText, QStringLiteral("Stop Image Recording"));
    EXPECT_EQ(m_host.statuses.front(), QStringLiteral("Save JPEG begin..."));
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("Save AVI begin..."));
    Feed(EncodeJpeg(320, 240), 2);
    // Stopping from the menu ends both kinds and closes the open AVI, which holds the two
    // pictures.
    m_recorder->StopFromMenu();
    EXPECT_FALSE(m_recorder->Download());
    EXPECT_FALSE(m_recorder->Avi());
    EXPECT_EQ(m_host.menuText, QStringLiteral("Image Recording..."));
    EXPECT_EQ(m_host.LastStatus(), QStringLiteral("No Image Record."));
    EXPECT_EQ(Files(QStringLiteral("*.avi")).size(), 1);
    EXPECT_EQ(Files(QStringLiteral("*.jpg")).size(), 2);
}

TEST_F(CaptureRecorderTest, destruction_writes_the_avi_in_progress)
{
    m_recorder->SetAvi(true);
    Feed(EncodeJpeg(320, 240), 3);
    // Destroying the recorder closes the open AVI, with all three pictures, under a name beginning
    // with the prefix and "End".
    m_recorder.reset();
    const QStringList files = Files(QStringLiteral("*.avi"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("camEnd")));
    EXPECT_EQ(ProbeAvi(PathOf(files[0])).videoFrames, 3);
}

TEST_F(CaptureRecorderTest, save_current_jpg_makes_missing_folders)
{
    // The FF E1 marker at index 2 is kept here, unlike recorded pictures, which get E7.
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xD9};
    const QString name = Folder() + QStringLiteral("/a/b/c/now.jpg");
    // 0 means success; the folders a, b and c are made first.
    EXPECT_EQ(CaptureRecorder::SaveCurrentJpg(name, jpeg.data(), jpeg.size()), 0);
    EXPECT_EQ(ReadFileBytes(name.toStdString()), jpeg); // exactly as received
    const QString empty = Folder() + QStringLiteral("/empty.jpg");
    // No data still gives a zero-length file.
    EXPECT_EQ(CaptureRecorder::SaveCurrentJpg(empty, nullptr, 0), 0);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // A file where a folder should be.
    const QString blocked = Folder() + QStringLiteral("/now.jpg/x.jpg");
    EXPECT_EQ(CaptureRecorder::SaveCurrentJpg(Folder() + QStringLiteral("/now.jpg"), jpeg.data(),
                                              jpeg.size()),
              0);
    // 1 is returned when a part of the folder path is a file.
    EXPECT_EQ(CaptureRecorder::SaveCurrentJpg(blocked, jpeg.data(), jpeg.size()), 1);
}

// A picture file takes its name only when complete, and a symbolic link at that name is
// replaced, never followed (it could point at anything the process may write).
TEST_F(CaptureRecorderTest, saved_pictures_replace_a_link_at_their_name_and_never_follow_it)
{
    const std::string victim = PathOf(QStringLiteral("victim.txt"));
    std::ofstream(victim) << "precious";
    const Bytes jpeg = EncodeJpeg(32, 32);
    const QString snapshot = Folder() + QStringLiteral("/snap.jpg");
    // The name the first recorded picture will get, from the first counted stamp.
    const QString recorded = Folder() + QStringLiteral("/cam_2026_1_1_0_0_0_000001.jpg");
    for (const QString &name : {snapshot, recorded})
        ASSERT_EQ(::symlink(victim.c_str(), name.toLocal8Bit().constData()), 0);

    EXPECT_EQ(CaptureRecorder::SaveCurrentJpg(snapshot, jpeg.data(), jpeg.size()), 0);
    m_recorder->SetDownload(true);
    Feed(jpeg);

    for (const QString &name : {snapshot, recorded}) {
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).size(), qint64(jpeg.size())) << name.toStdString();
    }
    std::string kept;
    std::getline(std::ifstream(victim), kept);
    EXPECT_EQ(kept, "precious");
    // No unfinished dot-file was left behind.
    EXPECT_TRUE(Files(QStringLiteral(".*")).isEmpty());
}

TEST_F(CaptureRecorderTest, failed_picture_write_leaves_the_file_of_that_name_whole)
{
    const std::string name = PathOf(QStringLiteral("now.jpg"));
    const Bytes before = EncodeJpeg(32, 32);
    ASSERT_EQ(WriteWholeFile(name, before.data(), before.size()), 0);
    auto faults = std::make_shared<WriteFaults>();
    // The first write fails.
    faults->failFromWrite = 1;
    const Bytes after = EncodeJpeg(64, 64);
    // The failed write reports ENOSPC.
    EXPECT_EQ(WriteWholeFile(name, after.data(), after.size(), faults), ENOSPC);
    EXPECT_EQ(ReadFileBytes(name), before);
    // The failed write leaves no partial file beside the old one.
    EXPECT_EQ(Files(QStringLiteral("*")), QStringList{QStringLiteral("now.jpg")});
}

} // namespace
