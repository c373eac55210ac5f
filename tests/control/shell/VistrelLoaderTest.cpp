// SPDX-License-Identifier: MIT
#include "VistrelLoader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// A host reaches the crash recovery of recordings through the loaded library alone.
TEST(VistrelLoader, offers_the_recovery_of_recordings_through_the_plugin)
{
    tavlin::VistrelLoader loader;
    tavlin::IRecordingRecovery *recovery = loader.recovery();
    ASSERT_NE(recovery, nullptr) << loader.errorString().toStdString();

    QTemporaryDir dir;
    std::ofstream(dir.filePath(QStringLiteral(".avi-EMPTY1.part")).toStdString()) << "";
    QString error;
    EXPECT_EQ(recovery->recoverFolder(dir.path(), &error), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden)); // the leftover went
    EXPECT_EQ(recovery->recoverFolder(dir.path() + QStringLiteral("/gone"), &error), -1);
    EXPECT_FALSE(error.isEmpty());
}

TEST(VistrelLoader, reports_a_library_that_is_not_there)
{
    tavlin::VistrelLoader loader(QStringLiteral("/nonexistent/tavlin"));
    EXPECT_EQ(loader.recovery(), nullptr);
    EXPECT_FALSE(loader.errorString().isEmpty());
}

} // namespace
