// SPDX-License-Identifier: MIT
#include "RecordingIndex.h"
#include "RecordingOwner.h"
#include "StationFixture.h"

#include <QDateTime>

#include <future>

#include <utime.h>

namespace
{

class RecordingIndexTest : public StationFixture
{
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        QDir().mkpath(path("rec"));
    }

    // A file below rec/ ("name" or "sub-folder/name"), written minutesAgo minutes ago.
    void writeFile(const QString &name, int minutesAgo)
    {
        const QString file = path("rec/" + name);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        struct utimbuf times {
        };
        times.modtime = time_t(QDateTime::currentSecsSinceEpoch() - 60 * minutesAgo);
        times.actime = times.modtime;
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
    }

    RecordingOwner startsWithR() const
    {
        return {path("rec"),
                QStringLiteral("*.avi"),
                QStringLiteral("r"),
                [](const QString &name) { return name.startsWith("r-"); },
                {}};
    }

    QString deleteOldest(const RecordingOwner &owner)
    {
        return RecordingIndex::instance().deleteOldest(owner).value_or(QString());
    }

    // Deletes until nothing is left to delete; what went, in order.
    QStringList deleteAll(const RecordingOwner &owner)
    {
        QStringList deleted;
        for (QString name = deleteOldest(owner); !name.isEmpty(); name = deleteOldest(owner))
            deleted << name;
        return deleted;
    }

    QStringList remaining(const QString &folder = QStringLiteral("rec")) const
    {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(RecordingIndexTest, follows_files_added_removed_and_rewritten_between_passes)
{
    writeFile("r-a.avi", 50);
    writeFile("r-b.avi", 40);
    writeFile("r-c.avi", 30);
    writeFile("other.avi", 90); // refused by the filter
    writeFile("r-x.jpg", 95);   // another pattern
    EXPECT_EQ(deleteOldest(startsWithR()), QStringLiteral("r-a.avi"));

    writeFile("r-old.avi", 45); // added since the last pass
    EXPECT_EQ(deleteOldest(startsWithR()), QStringLiteral("r-old.avi"));

    writeFile("r-b.avi", 1); // written again: now the newest
    EXPECT_EQ(deleteOldest(startsWithR()), QStringLiteral("r-c.avi"));

    QFile::remove(path("rec/r-b.avi")); // gone behind the index's back
    EXPECT_EQ(deleteOldest(startsWithR()), QString());
    EXPECT_TRUE(QFile::exists(path("rec/other.avi")));
    EXPECT_TRUE(QFile::exists(path("rec/r-x.jpg")));
    EXPECT_EQ(deleteOldest(startsWithR()), QString());
}

TEST_F(RecordingIndexTest, missing_folder_deletes_nothing)
{
    EXPECT_FALSE(RecordingIndex::instance()
                     .deleteOldest(RecordingOwner::videosOf(1, path("none")))
                     .has_value());
}

// Cameras 1 and 2 record into one folder: each frees only its own files, oldest first, however
// their requests interleave.
TEST_F(RecordingIndexTest, cameras_sharing_a_folder_each_delete_only_their_own_oldest)
{
    writeFile("r-2_!0__2026_1_1_0_0_0_0.avi", 90);
    writeFile("r-1_!0__2026_1_1_1_0_0_0.avi", 80);
    writeFile("r-2_!1__2026_1_1_2_0_0_0.avi", 70);
    writeFile("r-1_!1__2026_1_1_3_0_0_0.avi", 60);
    writeFile("r-12_!0__2026_1_1_4_0_0_0.avi", 95); // camera 12 is not camera 1
    const RecordingOwner one = RecordingOwner::videosOf(1, path("rec"));
    const RecordingOwner two = RecordingOwner::videosOf(2, path("rec"));

    EXPECT_EQ(deleteOldest(one), QStringLiteral("r-1_!0__2026_1_1_1_0_0_0.avi"));
    EXPECT_EQ(deleteOldest(two), QStringLiteral("r-2_!0__2026_1_1_0_0_0_0.avi"));
    EXPECT_EQ(deleteOldest(two), QStringLiteral("r-2_!1__2026_1_1_2_0_0_0.avi"));
    EXPECT_EQ(deleteOldest(two), QString());
    EXPECT_EQ(remaining(),
              (QStringList{"r-12_!0__2026_1_1_4_0_0_0.avi", "r-1_!1__2026_1_1_3_0_0_0.avi"}));

    // Queued together, neither request shuts out the other.
    writeFile("r-1_!0__2026_1_1_5_0_0_0.avi", 50);
    writeFile("r-2_!0__2026_1_1_6_0_0_0.avi", 40);
    EXPECT_TRUE(RecordingIndex::instance().requestDeleteOldest(one));
    EXPECT_TRUE(RecordingIndex::instance().requestDeleteOldest(two));
    RecordingIndex::instance().waitUntilIdle();
    EXPECT_EQ(remaining(),
              (QStringList{"r-12_!0__2026_1_1_4_0_0_0.avi", "r-1_!0__2026_1_1_5_0_0_0.avi"}));
}

// A storage pass abandoned on a stalled disk keeps the index it took after the station has
// ended: what it asks still works, and the index's own worker takes no new request.
TEST_F(RecordingIndexTest, an_index_kept_past_its_station_still_deletes_but_queues_nothing)
{
    writeFile("r-1_!0__2026_1_1_0_0_0_0.avi", 60);
    writeFile("r-1_!0__2026_1_1_1_0_0_0.avi", 30);
    writeFile("r-1_!0__2026_1_1_2_0_0_0.avi", 10);
    const std::shared_ptr<RecordingIndex> kept = RecordingIndex::shared();
    ASSERT_TRUE(kept->requestDeleteOldest(startsWithR()));
    kept->waitUntilIdle();

    dropStation();

    EXPECT_FALSE(kept->requestDeleteOldest(startsWithR()));
    EXPECT_EQ(kept->deleteOldest(startsWithR()), QStringLiteral("r-1_!0__2026_1_1_1_0_0_0.avi"));
    EXPECT_EQ(remaining(), QStringList{QStringLiteral("r-1_!0__2026_1_1_2_0_0_0.avi")});
}

// RTSP cameras record Matroska files under the same names; their partial files and names that
// only look alike stay.
TEST_F(RecordingIndexTest, a_cameras_mkv_recordings_are_its_own_beside_its_avi_files)
{
    writeFile("r-1_!0__2026_1_1_0_0_0_0.avi", 90);
    writeFile("r-1_!0__2026_1_1_1_0_0_0.mkv", 80);
    writeFile("r-1_!0__2026_1_1_2_0_0_0.mvi", 95); // neither kind of recording
    writeFile("r-2_!0__2026_1_1_3_0_0_0.mkv", 99); // another camera's
    writeFile(".mkv-AbC123.part", 99);             // a recording in progress
    const RecordingOwner one = RecordingOwner::videosOf(1, path("rec"));

    EXPECT_EQ(deleteAll(one),
              (QStringList{"r-1_!0__2026_1_1_0_0_0_0.avi", "r-1_!0__2026_1_1_1_0_0_0.mkv"}));
    EXPECT_EQ(remaining(), (QStringList{".mkv-AbC123.part", "r-1_!0__2026_1_1_2_0_0_0.mvi",
                                        "r-2_!0__2026_1_1_3_0_0_0.mkv"}));
}

// After 5000 files of one recording the control goes on in "<prefix>1", "<prefix>2", ...
TEST_F(RecordingIndexTest, oldest_is_taken_across_the_folder_and_the_cameras_own_sub_folders)
{
    writeFile("r-1_!0__2026_1_1_0_0_0_0.avi", 50);
    writeFile("r-1_!0_1/r-1_!0__2026_1_1_1_0_0_0.avi", 80);
    writeFile("r-1_!1_2/r-1_!1__2026_1_1_2_0_0_0.avi", 60);
    writeFile("r-2_!0_1/r-2_!0__2026_1_1_3_0_0_0.avi", 99);  // camera 2's sub-folder
    writeFile("r-1_!0_01/r-1_!0__2026_1_1_4_0_0_0.avi", 98); // not a name the control makes
    writeFile("old/r-1_!0__2026_1_1_5_0_0_0.avi", 97);       // a person's folder
    writeFile(".avi-ABC123.part", 96);                       // a recording in progress
    const RecordingOwner one = RecordingOwner::videosOf(1, path("rec"));

    EXPECT_EQ(deleteOldest(one), QStringLiteral("r-1_!0_1/r-1_!0__2026_1_1_1_0_0_0.avi"));
    // A sub-folder made after the folder was first read is found too.
    writeFile("r-1_!0_3/r-1_!0__2026_1_1_6_0_0_0.avi", 70);
    EXPECT_EQ(deleteAll(one), (QStringList{"r-1_!0_3/r-1_!0__2026_1_1_6_0_0_0.avi",
                                           "r-1_!1_2/r-1_!1__2026_1_1_2_0_0_0.avi",
                                           "r-1_!0__2026_1_1_0_0_0_0.avi"}));
    EXPECT_EQ(remaining(), QStringList{".avi-ABC123.part"});
    EXPECT_EQ(remaining("rec/r-2_!0_1").size(), 1);
    EXPECT_EQ(remaining("rec/r-1_!0_01").size(), 1);
    EXPECT_EQ(remaining("rec/old").size(), 1);
}

TEST_F(RecordingIndexTest,
       worker_deletes_one_file_per_request_while_still_needed_and_queues_one_per_owner)
{
    for (int i = 0; i < 5; ++i)
        writeFile(QStringLiteral("r-%1.avi").arg(i), 50 - i);
    RecordingIndex &index = RecordingIndex::instance();
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(index.requestDeleteOldest(startsWithR(), [&entered, released] {
        entered.set_value();
        released.wait(); // the worker is busy with this request
        return true;
    }));
    entered.get_future().wait();
    EXPECT_TRUE(index.requestDeleteOldest(startsWithR()));
    EXPECT_FALSE(index.requestDeleteOldest(startsWithR())); // one is still waiting
    release.set_value();
    index.waitUntilIdle();
    // A drive that has room again by the time the worker comes to the request loses nothing.
    EXPECT_TRUE(index.requestDeleteOldest(startsWithR(), [] { return false; }));
    index.waitUntilIdle();
    EXPECT_EQ(QDir(path("rec")).entryList({"*.avi"}, QDir::Files, QDir::Name),
              (QStringList{"r-2.avi", "r-3.avi", "r-4.avi"}));
}

} // namespace
