// SPDX-License-Identifier: MIT
#include "RecordingIndex.h"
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

    void writeFile(const QString &name, int minutesAgo)
    {
        const QString file = path("rec/" + name);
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

    QString deleteOldest()
    {
        return RecordingIndex::instance()
            .deleteOldest(path("rec"), QStringLiteral("*.avi"),
                          [](const QString &name) { return name.startsWith("r-"); })
            .value_or(QString());
    }
};

TEST_F(RecordingIndexTest, follows_files_added_removed_and_rewritten_between_passes)
{
    writeFile("r-a.avi", 50);
    writeFile("r-b.avi", 40);
    writeFile("r-c.avi", 30);
    writeFile("other.avi", 90); // refused by the filter
    writeFile("r-x.jpg", 95);   // another pattern
    EXPECT_EQ(deleteOldest(), QStringLiteral("r-a.avi"));

    writeFile("r-old.avi", 45); // added since the last pass
    EXPECT_EQ(deleteOldest(), QStringLiteral("r-old.avi"));

    writeFile("r-b.avi", 1); // written again: now the newest
    EXPECT_EQ(deleteOldest(), QStringLiteral("r-c.avi"));

    QFile::remove(path("rec/r-b.avi")); // gone behind the index's back
    EXPECT_EQ(deleteOldest(), QString());
    EXPECT_TRUE(QFile::exists(path("rec/other.avi")));
    EXPECT_TRUE(QFile::exists(path("rec/r-x.jpg")));
    EXPECT_EQ(deleteOldest(), QString());
}

TEST_F(RecordingIndexTest, missing_folder_deletes_nothing)
{
    EXPECT_FALSE(RecordingIndex::instance()
                     .deleteOldest(path("none"), QStringLiteral("*.avi"), {})
                     .has_value());
}

TEST_F(RecordingIndexTest,
       worker_deletes_one_file_per_request_while_still_needed_and_queues_one_per_folder)
{
    for (int i = 0; i < 5; ++i)
        writeFile(QStringLiteral("r-%1.avi").arg(i), 50 - i);
    RecordingIndex &index = RecordingIndex::instance();
    const auto own = [](const QString &name) { return name.startsWith("r-"); };
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(index.requestDeleteOldest(path("rec"), "*.avi", own, [&entered, released] {
        entered.set_value();
        released.wait(); // the worker is busy with this request
        return true;
    }));
    entered.get_future().wait();
    EXPECT_TRUE(index.requestDeleteOldest(path("rec"), "*.avi", own));
    EXPECT_FALSE(index.requestDeleteOldest(path("rec"), "*.avi", own)); // one is still waiting
    release.set_value();
    index.waitUntilIdle();
    // A drive that has room again by the time the worker comes to the request loses nothing.
    EXPECT_TRUE(index.requestDeleteOldest(path("rec"), "*.avi", own, [] { return false; }));
    index.waitUntilIdle();
    EXPECT_EQ(QDir(path("rec")).entryList({"*.avi"}, QDir::Files, QDir::Name),
              (QStringList{"r-2.avi", "r-3.avi", "r-4.avi"}));
}

} // namespace
