// SPDX-License-Identifier: MIT
#include "AppPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Both temporary folders must exist before the test runs. XDG_DATA_HOME is pointed at a fresh
// folder, so the user data folder the paths fall back to lands inside the test's own temporary
// tree. The old value is saved so TearDown can put it back.
class AppPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        ASSERT_TRUE(m_xdg.isValid());
        m_oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_xdg.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // An empty folder resets the program folder, so the next test does not inherit this one.
        AppPaths::setProgramFolder({});
        // qgetenv gives a null array when the variable was unset, so the variable is unset again
        // rather than set to an empty value.
        if (m_oldXdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldXdg);
    }

    QTemporaryDir m_program;
    QTemporaryDir m_xdg;
    QByteArray m_oldXdg;
};

TEST_F(AppPathsTest, a_writable_program_folder_keeps_the_data_beside_the_program)
{
    // When the program folder is writable, every path below it is built from that folder with no
    // fallback.
    AppPaths::setProgramFolder(m_program.path());
    EXPECT_EQ(AppPaths::dataRoot(), m_program.path());
    EXPECT_EQ(AppPaths::configFile(), m_program.path() + QStringLiteral("/etc/config.dat"));
    EXPECT_EQ(AppPaths::accessLogFile(), m_program.path() + QStringLiteral("/access.log"));
    EXPECT_EQ(AppPaths::langFile(), m_program.path() + QStringLiteral("/etc/lang_str.ini"));
}

TEST_F(AppPathsTest, an_installed_read_only_program_folder_keeps_the_data_in_the_users_folder)
{
    // A folder nobody can create files in, not even root (who passes every permission check).
    const QString readOnly = QStringLiteral("/proc/self");
    AppPaths::setProgramFolder(readOnly);

    // The fallback folder is XDG_DATA_HOME plus "/varnex". Asking for dataRoot creates the folder,
    // which the exists check confirms.
    const QString userData = m_xdg.path() + QStringLiteral("/varnex");
    EXPECT_EQ(AppPaths::dataRoot(), userData);
    EXPECT_TRUE(QDir(userData).exists());
    EXPECT_EQ(AppPaths::configFile(), userData + QStringLiteral("/etc/config.dat"));
    EXPECT_EQ(AppPaths::accessLogFile(), userData + QStringLiteral("/access.log"));
    // What the installation brings is still read from the program folder.
    EXPECT_EQ(AppPaths::langFile(), readOnly + QStringLiteral("/etc/lang_str.ini"));
}

} // namespace
