// SPDX-License-Identifier: MIT
#include "RecordingIndex.h"
#include "StationFixture.h"

#include <QDateTime>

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

} // namespace
