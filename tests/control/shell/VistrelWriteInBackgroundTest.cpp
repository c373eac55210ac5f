// SPDX-License-Identifier: MIT
// A recording folder whose disk hangs, with the control writing its files in the background.
#include "../media/DiskGate.h"
#include "CameraFixture.h"
#include "CaptureRecorder.h"
#include "RecordedAvi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using tavlin::VResult;

namespace
{

class VistrelWriteInBackground : public CameraFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        vxsim::CameraConfig config = cameraConfig();
        config.frameRate = 30;
        config.state.resolution = 2; // 320 x 240
        startCamera(config);
        makeControl();
        control->Recorder().SetWriteFaults(DiskGate::Faults(gate));
        ASSERT_EQ(control->put_WriteInBackground(1), VResult::ok());
        ASSERT_EQ(control->put_RecordEveryPicture(1), VResult::ok());
        ASSERT_EQ(control->put_AviPath(folder.path()), VResult::ok());
        connectAs(2);
        ASSERT_TRUE(picturesShown());
        // Should the control wait for the disk after all, the test fails rather than hangs.
        watchdog = std::thread([this] {
            for (int i = 0; i < 300 && !released.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!released.load())
                watchdogOpened.store(true);
            gate->Open();
        });
    }
    void TearDown() override
    {
        released.store(true);
        gate->Open();
        if (watchdog.joinable())
            watchdog.join();
        CameraFixture::TearDown();
    }
    QStringList avis() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    }

    QTemporaryDir folder;
    std::shared_ptr<DiskGate> gate = std::make_shared<DiskGate>();
    std::thread watchdog;
    std::atomic<bool> released{false};
    std::atomic<bool> watchdogOpened{false};
};

TEST_F(VistrelWriteInBackground, a_hung_recording_disk_leaves_the_window_thread_responsive)
{
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    ASSERT_TRUE(gate->WaitForWriter(std::chrono::seconds(10)));

    // The disk hangs: pictures are still shown, and the host's calls return.
    const uint64_t shown = control->PicturesDisplayed();
    EXPECT_TRUE(pumpUntil([&] { return control->PicturesDisplayed() >= shown + 20; }));
    ASSERT_EQ(control->put_Avi(0), VResult::ok());
    EXPECT_FALSE(watchdogOpened.load());
    EXPECT_TRUE(avis().isEmpty());

    // Once it takes the writes, the file is there as without the writer thread.
    released.store(true);
    gate->Open();
    ASSERT_TRUE(control->Recorder().WaitForMoves(std::chrono::seconds(10)));
    const QStringList files = avis();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QLatin1String("webcam_")));
    const QList<QByteArray> pictures = AviPictures(QDir(folder.path()).filePath(files.first()));
    EXPECT_GE(pictures.size(), 20);
    // In the camera's order. (It numbers its pictures by its clock: one held back while the
    // test blocked the window thread may go out twice with one number.)
    int64_t previous = 0;
    for (const QByteArray &picture : pictures) {
        ASSERT_GE(SequenceOf(picture), previous);
        previous = SequenceOf(picture);
    }
}

TEST_F(VistrelWriteInBackground, closing_on_a_hung_disk_waits_a_bounded_time_and_keeps_the_file)
{
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    ASSERT_TRUE(gate->WaitForWriter(std::chrono::seconds(10)));
    ASSERT_TRUE(pumpUntil([&] { return control->PicturesReceived() >= 10; }));

    QElapsedTimer closing;
    closing.start();
    control->RequestStop();
    control.reset();
    EXPECT_LT(closing.elapsed(), 6000); // the writer's 3 s, not the disk's
    EXPECT_FALSE(watchdogOpened.load());

    // The writer goes on by itself: the file in progress appears under its "End" name.
    released.store(true);
    gate->Open();
    EXPECT_TRUE(pumpUntil([&] {
        const QStringList files = avis();
        return files.size() == 1 && files.first().startsWith(QLatin1String("webcamEnd"));
    }));
}

} // namespace
