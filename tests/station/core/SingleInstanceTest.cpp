// SPDX-License-Identifier: MIT
#include "SingleInstance.h"
#include "AppPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// Every test has a runtime folder and a program folder of its own, so no socket lands beside
// the test program or meets a real station.
class SingleInstanceTest : public ::testing::Test
{
protected:
    // Points XDG_RUNTIME_DIR at a private temporary folder, remembering whether it was set and its
    // value so TearDown can restore it.
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_program.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        AppPaths::setProgramFolder(m_program.path());
    }
    void TearDown() override
    {
        AppPaths::setProgramFolder({});
        // A variable that was unset before is unset again rather than left empty.
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // QCoreApplication keeps argc and argv by reference, so they are members declared before m_app
    // and live as long as it does; the application lets the tests run event loops.
    int m_argc = 1;
    char m_arg0[16] = "core_tests";
    char *m_argv[2] = {m_arg0, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
    QTemporaryDir m_runtime; // created owner-only
    QTemporaryDir m_program;
    QByteArray m_oldRuntime;
    bool m_hadRuntime = false;
    // A fresh name per test, 32 hex digits from a UUID, so runs never share a channel.
    const QString m_name =
        QStringLiteral("varnex-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

// Runs the event loop until the station is asked to the front, or gives up after a bound.
bool waitForActivation(SingleInstance &station)
{
    QEventLoop loop;
    bool activated = false;
    QObject::connect(&station, &SingleInstance::activationRequested, &loop, [&] {
        activated = true;
        loop.quit();
    });
    // Ends the loop after 5 s if no activation arrives, so a failure cannot hang the test.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return activated;
}

TEST_F(SingleInstanceTest, second_start_exits_and_brings_the_first_to_the_front)
{
    SingleInstance first(m_name);
    // The first instance takes the name. The second finds it held, returns false and signals the
    // first.
    ASSERT_TRUE(first.becomePrimary());

    SingleInstance second(m_name);
    EXPECT_FALSE(second.becomePrimary());
    EXPECT_TRUE(waitForActivation(first));
}

TEST_F(SingleInstanceTest, start_after_the_first_ended_runs)
{
    {
        // The first instance goes out of scope here, so its channel is released before next tries.
        SingleInstance first(m_name);
        ASSERT_TRUE(first.becomePrimary());
    }
    SingleInstance next(m_name);
    EXPECT_TRUE(next.becomePrimary());
}

TEST_F(SingleInstanceTest, a_hung_station_that_still_answers_counts_as_running)
{
    // Listens and never accepts: the kernel still completes the connection.
    QLocalServer hung;
    // A plain server listens at the path this name maps to; the temporary SingleInstance only
    // supplies the path.
    ASSERT_TRUE(hung.listen(SingleInstance(m_name).serverPath()));

    SingleInstance second(m_name);
    // The connection succeeds although nobody accepts it, so the second start gives way.
    EXPECT_FALSE(second.becomePrimary());
}

// How the runtime folder is set, and where the channel must then be.
struct FolderCase {
    const char *name;
    // Private leaves the runtime folder as created; the other settings make it group-readable,
    // relative or unset.
    enum Runtime { Private, GroupReadable, Relative, Unset } runtime;
    bool inRuntime; // false: in the data folder
};

std::ostream &operator<<(std::ostream &os, const FolderCase &c)
{
    return os << c.name;
}

class SingleInstanceFolderTest : public SingleInstanceTest,
                                 public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(SingleInstanceFolderTest, channel_is_in_a_folder_only_the_user_reaches)
{
    const FolderCase &c = GetParam();
    switch (c.runtime) {
    case FolderCase::Private:
        break;
    case FolderCase::GroupReadable:
        // Mode 0750 lets the group into the runtime folder, so the channel must move to the data
        // folder.
        ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0750), 0);
        break;
    case FolderCase::Relative:
        // A relative runtime path is not used either.
        qputenv("XDG_RUNTIME_DIR", "run/user");
        break;
    case FolderCase::Unset:
        qunsetenv("XDG_RUNTIME_DIR");
        break;
    }
    SingleInstance station(m_name);
    ASSERT_TRUE(station.becomePrimary());

    // The socket must be named m_name inside the expected folder.
    const QString folder = c.inRuntime ? m_runtime.path() : AppPaths::dataFolder();
    EXPECT_EQ(station.serverPath(), folder + QLatin1Char('/') + m_name);
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(station.serverPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The socket itself must grant no group or other permissions.
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

// Only an owner-only runtime folder holds the channel; every other setting sends it to the data
// folder.
INSTANTIATE_TEST_SUITE_P(
    Runtime, SingleInstanceFolderTest,
    ::testing::Values(FolderCase{"private_runtime_folder", FolderCase::Private, true},
                      FolderCase{"group_readable_runtime_folder", FolderCase::GroupReadable, false},
                      FolderCase{"relative_runtime_folder", FolderCase::Relative, false},
                      FolderCase{"no_runtime_folder", FolderCase::Unset, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
