// SPDX-License-Identifier: MIT
#include "CoreFixture.h"
#include "IniFile.h"
#include "UserDAO.h"

namespace
{

class AuthorityTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        writeFile(AppPaths::langFile(), "[Default]\n3M=Login succeeded\n4M=Login failed\n");
        startStation();
    }

    QList<QByteArray> logLines() const
    {
        QList<QByteArray> lines = readFile(AppPaths::accessLogFile()).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    bool loginAsAdmin()
    {
        return Authority::login(QStringLiteral("admin"), QStringLiteral("admin"));
    }
};

struct AccountCase {
    const char *name;
    qint16 role;
    bool canConfigure;
};

std::ostream &operator<<(std::ostream &os, const AccountCase &c)
{
    return os << c.name;
}

class FirstStartLogin : public AuthorityTest, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(FirstStartLogin, account_logs_in_with_its_name_and_gets_its_role)
{
    const AccountCase &c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    bool handled = false;
    Authority::setLoginSucceededHandler([&] { handled = true; });

    ASSERT_TRUE(Authority::login(name, name));

    const UserNS::UserPtr user = Authority::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->LoginID(), name);
    EXPECT_EQ(user->Authority().Role(), c.role);
    EXPECT_EQ(user->Authority().canConfigure(), c.canConfigure);
    EXPECT_TRUE(handled);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().back().endsWith(" -- " + name.toLatin1() + " -- Login succeeded\r"));
}

INSTANTIATE_TEST_SUITE_P(Accounts, FirstStartLogin,
                         ::testing::Values(AccountCase{"admin", 1, true},
                                           AccountCase{"guest", 2, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AuthorityTest, unknown_name_fails_logs_it_and_leaves_no_user)
{
    EXPECT_FALSE(Authority::login(QStringLiteral("mallory"), QStringLiteral("mallory")));
    EXPECT_FALSE(UserNS::findRegistered(QStringLiteral("mallory")));
    EXPECT_FALSE(Authority::currentUser());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().back().endsWith(" -- mallory -- Login failed\r"));
}

TEST_F(AuthorityTest, wrong_password_fails_and_the_log_never_holds_it)
{
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("s3cr3t-typo")));
    EXPECT_FALSE(Authority::currentUser());
    EXPECT_FALSE(readFile(AppPaths::accessLogFile()).contains("s3cr3t"));
    EXPECT_TRUE(logLines().back().endsWith(" -- admin -- Login failed\r"));
}

TEST_F(AuthorityTest, empty_name_fails_and_logs_nothing)
{
    EXPECT_FALSE(Authority::login(QString(), QStringLiteral("admin")));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::accessLogFile()));
}

TEST_F(AuthorityTest, unwritable_log_makes_the_login_fail)
{
    bool handled = false;
    Authority::setLoginSucceededHandler([&] { handled = true; });
    QDir().mkpath(AppPaths::accessLogFile());

    EXPECT_FALSE(loginAsAdmin());
    EXPECT_FALSE(Authority::currentUser());
    EXPECT_FALSE(handled);
    EXPECT_FALSE(UserNS::findRegistered(QStringLiteral("admin")));
}

TEST_F(AuthorityTest, unlock_wants_the_current_users_password)
{
    EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("admin"))); // nobody logged in
    ASSERT_TRUE(loginAsAdmin());
    EXPECT_TRUE(Authority::checkUnlock(QStringLiteral("admin")));
    EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("Admin")));
}

TEST_F(AuthorityTest, stored_password_replaces_the_name_and_plain_values_are_accepted)
{
    AppConfigNS::unlockConfigFile();
    writeFile(AppPaths::configFile(),
              "[App]\n[User1]\nLOGIN_ID=admin\nPASSWORD=plain-pass\n[User2]\nPASSWORD=x\n");
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("plain-pass")));
    // A section without LOGIN_ID counts as absent: guest keeps its name as password.
    EXPECT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
}

TEST_F(AuthorityTest, guest_may_not_change_passwords)
{
    ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    EXPECT_EQ(Authority::checkMayChangePasswords(), Authority::PasswordChange::NotAdministrator);
    EXPECT_EQ(Authority::changePassword(QStringLiteral("admin"), QStringLiteral("n"),
                                        QStringLiteral("n")),
              Authority::PasswordChange::NotAdministrator);
    EXPECT_EQ(Authority::messageFor(Authority::PasswordChange::NotAdministrator), 16);
    EXPECT_TRUE(
        UserNS::getUser(QStringLiteral("admin"), 0)->checkPassword(QStringLiteral("admin")));
}

TEST_F(AuthorityTest, admin_changes_guest_password_after_retyping_their_own)
{
    ASSERT_TRUE(loginAsAdmin());
    UserNS::loadAll();
    EXPECT_EQ(Authority::checkMayChangePasswords(), Authority::PasswordChange::Allowed);
    EXPECT_EQ(Authority::checkOwnPassword(QStringLiteral("guest")),
              Authority::PasswordChange::WrongPassword);
    EXPECT_EQ(Authority::checkOwnPassword(QStringLiteral("admin")),
              Authority::PasswordChange::Allowed);
    EXPECT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("one"),
                                        QStringLiteral("two")),
              Authority::PasswordChange::Mismatch);
    EXPECT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("n3w"),
                                        QStringLiteral("n3w")),
              Authority::PasswordChange::Changed);

    // The next full save carries it, hashed.
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    const QString plain = path("export.ini");
    ASSERT_TRUE(AppConfigNS::exportConfig(plain, false));
    EXPECT_FALSE(readFile(plain).contains("n3w"));
    IniFile exported;
    ASSERT_TRUE(exported.loadFile(plain));
    EXPECT_TRUE(exported.text("User2", "PASSWORD", {}, 255).startsWith("$argon2id$"));

    AppConfigNS::terminate();
    UserNS::clear();
    Authority::resetCurrentUser();
    ASSERT_TRUE(AppConfigNS::initialize());
    EXPECT_FALSE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    EXPECT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("n3w")));
}

TEST_F(AuthorityTest, full_save_keeps_an_account_never_looked_up)
{
    ASSERT_TRUE(loginAsAdmin());
    UserNS::loadAll();
    ASSERT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("g2"),
                                        QStringLiteral("g2")),
              Authority::PasswordChange::Changed);
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));

    // A later run where only admin logs in still writes guest's password.
    AppConfigNS::terminate();
    UserNS::clear();
    ASSERT_TRUE(AppConfigNS::initialize());
    ASSERT_TRUE(loginAsAdmin());
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    UserNS::clear();
    EXPECT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("g2")));
}

} // namespace
