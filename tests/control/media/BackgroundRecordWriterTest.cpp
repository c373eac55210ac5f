// SPDX-License-Identifier: MIT
#include "BackgroundRecordWriter.h"
#include "DiskGate.h"

#include "TestJpeg.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// While the disk hangs, the pictures beyond the queue are dropped and counted; the file then
// holds the others, in order, and nothing was reported as failed.
TEST(BackgroundRecordWriter, a_hung_disk_drops_and_counts_what_the_queue_cannot_hold)
{
    QTemporaryDir folder;
    auto gate = std::make_shared<DiskGate>();
    int failures = 0;
    std::vector<Bytes> pictures;
    for (int i = 0; i < 12; ++i)
        pictures.push_back(EncodeJpeg(320, 240, false, false, 80, uint8_t(i * 20)));
    const size_t queueBytes = 4 * pictures.front().size();
    int taken = 0;
    {
        BackgroundRecordWriter writer([&](const RecordFailure &) { ++failures; },
                                      DiskGate::Faults(gate), queueBytes);
        for (const Bytes &p : pictures) {
            taken += writer.AddAviFrame(p.data(), p.size(), folder.path(), "cam", 10.0F, 1) ? 1 : 0;
            if (taken == 1) { // the writer now waits at the disk with the first picture
                ASSERT_TRUE(gate->WaitForWriter(std::chrono::seconds(10)));
            }
        }
        EXPECT_EQ(writer.PicturesDropped(), uint64_t(pictures.size() - size_t(taken)));
        EXPECT_LT(taken, int(pictures.size()));
        writer.CloseAvi({10.0F, folder.path(), "cam", 0, [] { return QStringLiteral("1"); }}, 1);
        gate->Open();
        ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));
    }
    EXPECT_EQ(failures, 0);
    const QString avi = QDir(folder.path()).filePath("cam_1.avi");
    EXPECT_EQ(ProbeAvi(avi.toStdString()).videoFrames, taken);
    EXPECT_EQ(ExpectEveryAviReadable(folder.path().toStdString()), 1);
}

} // namespace
