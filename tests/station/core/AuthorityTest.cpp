// SPDX-License-Identifier: MIT
#include "CoreFixture.h"
#include "IniFile.h"
#include "Logger.h"
#include "UserDAO.h"

namespace
{

// Writes a language file with the texts for message keys 3M and 4M before the station starts, so
// each login attempt is logged with those words.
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
        // Splitting on '\n' leaves each line's trailing '\r', which is why the checks end with
        // "\r". removeAll drops the empty piece after the last newline.
        QList<QByteArray> lines = readFile(AppPaths::accessLogFile()).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    bool loginAsAdmin()
    {
        // On a first start, every built-in account's password is its own name.
        return Authority::login(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    bool loginAsGuest()
    {
        return Authority::login(QStringLiteral("guest"), QStringLiteral("guest"));
    }
};

// One row per built-in account, holding the role number and the configure right that login must
// give it.
struct AccountCase {
    const char *name;
    qint16 role;
    bool canConfigure;
};

// Lets gtest print a row by its name in failure messages.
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
    // The handler is set before the login, so the test can see whether a successful login calls
    // it.
    Authority::setLoginSucceededHandler([&] { handled = true; });

    ASSERT_TRUE(Authority::login(name, name));

    const UserNS::UserPtr user = Authority::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->LoginID(), name);
    EXPECT_EQ(user->Authority().Role(), c.role);
    EXPECT_EQ(user->Authority().canConfigure(), c.canConfigure);
    EXPECT_TRUE(handled);
    ASSERT_EQ(logLines().size(), 1);
    // Only the end of the log line is fixed: " -- ", the name, " -- ", then the message text.
    // Whatever comes before it is not checked.
    EXPECT_TRUE(logLines().back().endsWith(" -- " + name.toLatin1() + " -- Login succeeded\r"));
}

// The last argument names each instantiated test after its account, for example
// Accounts/FirstStartLogin/admin.
INSTANTIATE_TEST_SUITE_P(Accounts, FirstStartLogin,
                         ::testing::Values(AccountCase{"admin", 1, true},
                                           AccountCase{"guest", 2, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AuthorityTest, unknown_name_fails_logs_it_and_leaves_no_user)
{
    EXPECT_FALSE(Authority::login(QStringLiteral("mallory"), QStringLiteral("mallory")));
    // A failed login with an unknown name does not leave that name registered.
    EXPECT_FALSE(UserNS::findRegistered(QStringLiteral("mallory")));
    EXPECT_FALSE(Authority::currentUser());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().back().endsWith(" -- mallory -- Login failed\r"));
}

TEST_F(AuthorityTest, wrong_password_fails_and_the_log_never_holds_it)
{
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("s3cr3t-typo")));
    EXPECT_FALSE(Authority::currentUser());
    // Searching for the start of the typed password shows that no part of it was written to the
    // log.
    EXPECT_FALSE(readFile(AppPaths::accessLogFile()).contains("s3cr3t"));
    EXPECT_TRUE(logLines().back().endsWith(" -- admin -- Login failed\r"));
}

TEST_F(AuthorityTest, empty_name_fails_and_logs_nothing)
{
    EXPECT_FALSE(Authority::login(QString(), QStringLiteral("admin")));
    // With an empty name nothing is written at all; the log file is not even created.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::accessLogFile()));
}

TEST_F(AuthorityTest, unwritable_log_still_lets_the_right_password_in_and_only_that)
{
    bool handled = false;
    Authority::setLoginSucceededHandler([&] { handled = true; });
    // A folder at the log file's path makes writing the log fail. The login result must not depend
    // on it.
    QDir().mkpath(AppPaths::accessLogFile()); // a folder where the file should be

    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("wrong")));
    EXPECT_FALSE(Authority::currentUser());
    EXPECT_TRUE(loginAsAdmin());
    EXPECT_TRUE(handled);
    ASSERT_TRUE(Authority::currentUser());
    EXPECT_EQ(Authority::currentUser()->Authority().Role(), 1);

    // Both attempts reach the log once it can be written, in the order they happened.
    ASSERT_TRUE(QDir(AppPaths::accessLogFile()).removeRecursively());
    // Once the folder is gone, retryPending writes the lines it held back and returns true. The
    // failed attempt comes first and the success second.
    ASSERT_TRUE(Logger::retryPending());
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_TRUE(logLines()[0].endsWith(" -- admin -- Login failed\r"));
    EXPECT_TRUE(logLines()[1].endsWith(" -- admin -- Login succeeded\r"));
}

TEST_F(AuthorityTest, unlock_wants_the_current_users_password_and_logs_a_wrong_one)
{
    // checkUnlock fails while nobody is logged in. The password comparison is case sensitive, and
    // a wrong unlock is logged under the current user's name.
    EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("admin"))); // nobody logged in
    ASSERT_TRUE(loginAsAdmin());
    EXPECT_TRUE(Authority::checkUnlock(QStringLiteral("admin")));
    EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("Admin")));
    EXPECT_TRUE(logLines().back().endsWith(" -- admin -- Unlock failed: the password is wrong.\r"));
}

// The throttle as the login and the unlock meet it, on a clock the test moves.
class ThrottledAuthorityTest : public AuthorityTest
{
protected:
    void SetUp() override
    {
        AuthorityTest::SetUp();
        // The throttle reads m_nowMs as its clock, so a test moves time by adding to that field.
        Authority::throttle().setClock([this] { return m_nowMs; });
    }

    void failLogins(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("wrong")));
    }

    // The clock starts far above zero and moves only when a test adds to it.
    qint64 m_nowMs = 1000000;
};

TEST_F(ThrottledAuthorityTest, a_try_during_the_wait_is_neither_checked_nor_logged)
{
    // After kFreeTries failures in a row the throttle asks for a wait. A try during the wait is
    // refused before the password is checked: nothing is logged and the failure count does not
    // change.
    failLogins(LoginThrottle::kFreeTries);
    const qsizetype logged = logLines().size();

    EXPECT_FALSE(loginAsAdmin()); // the right password, too early
    EXPECT_FALSE(Authority::currentUser());
    EXPECT_EQ(logLines().size(), logged);
    EXPECT_EQ(Authority::throttle().failuresInRow(), LoginThrottle::kFreeTries);

    // Moving the clock exactly kFirstDelayMs ends the wait. A success then clears both the
    // remaining wait and the failure count.
    m_nowMs += LoginThrottle::kFirstDelayMs;
    EXPECT_TRUE(loginAsAdmin());
    EXPECT_EQ(Authority::throttle().remainingWaitMs(), 0);
    EXPECT_EQ(Authority::throttle().failuresInRow(), 0);
}

TEST_F(ThrottledAuthorityTest, wrong_unlocks_count_like_wrong_logins)
{
    ASSERT_TRUE(loginAsAdmin());
    // Wrong unlocks add to the same run of failures as wrong logins, so kFreeTries of them trigger
    // the first delay.
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("wrong")));

    // beginUnlock reports the wait in waitMs. During that wait even the right password is refused.
    EXPECT_EQ(Authority::beginUnlock().waitMs, LoginThrottle::kFirstDelayMs);
    EXPECT_FALSE(Authority::checkUnlock(QStringLiteral("admin")));
    m_nowMs += LoginThrottle::kFirstDelayMs;
    EXPECT_TRUE(Authority::checkUnlock(QStringLiteral("admin")));
}

TEST_F(AuthorityTest, stored_password_replaces_the_name_and_plain_values_are_accepted)
{
    AppConfigNS::unlockConfigFile();
    writeFile(AppPaths::configFile(),
              "[App]\n[User1]\nLOGIN_ID=admin\nPASSWORD=plain-pass\n[User2]\nPASSWORD=x\n");
    // A stored PASSWORD takes the place of the name as password, so admin/admin now fails.
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("plain-pass")));
    // A section without LOGIN_ID counts as absent: guest keeps its name as password.
    EXPECT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
}

TEST_F(AuthorityTest, guest_may_not_change_passwords)
{
    ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    // A guest is refused both by the check and by the change itself. messageFor turns the refusal
    // into message number 16, and admin's password stays as it was.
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
    // checkOwnPassword checks the password of the user who is logged in, here admin, so "guest" is
    // wrong.
    EXPECT_EQ(Authority::checkOwnPassword(QStringLiteral("guest")),
              Authority::PasswordChange::WrongPassword);
    EXPECT_EQ(Authority::checkOwnPassword(QStringLiteral("admin")),
              Authority::PasswordChange::Allowed);
    // The new password and its retyped copy must match, or the result is Mismatch.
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

    // Ending the configuration, clearing the accounts and the current user, and starting again
    // acts like a restart, so the logins that follow read the saved file.
    AppConfigNS::terminate();
    UserNS::clear();
    Authority::resetCurrentUser();
    ASSERT_TRUE(AppConfigNS::initialize());
    EXPECT_FALSE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    EXPECT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("n3w")));
}

TEST_F(AuthorityTest, a_password_that_cannot_be_hashed_is_not_changed)
{
    ASSERT_TRUE(loginAsAdmin());
    UserNS::loadAll();
    ASSERT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("old1"),
                                        QStringLiteral("old1")),
              Authority::PasswordChange::Changed);

    // With hashing forced to fail, the change reports NotStored, which has a message of its own.
    // The account keeps its previous password, and neither the new one nor an empty one works.
    PasswordHash::failHashingForTests(true);
    EXPECT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("new1"),
                                        QStringLiteral("new1")),
              Authority::PasswordChange::NotStored);
    EXPECT_NE(Authority::messageFor(Authority::PasswordChange::NotStored), 0);

    const UserNS::UserPtr guest = UserNS::findRegistered(QStringLiteral("guest"));
    EXPECT_TRUE(guest->checkPassword(QStringLiteral("old1")));
    EXPECT_FALSE(guest->checkPassword(QStringLiteral("new1")));
    EXPECT_FALSE(guest->checkPassword(QString()));
}

TEST_F(AuthorityTest, hashing_that_fails_never_opens_an_account)
{
    // A plain password in the file that cannot be hashed lets nobody in, not even the name.
    AppConfigNS::unlockConfigFile();
    writeFile(AppPaths::configFile(), "[App]\n[User1]\nLOGIN_ID=admin\nPASSWORD=plain-pass\n");
    PasswordHash::failHashingForTests(true);
    // A plain stored password that cannot be hashed locks the account: neither its name nor an
    // empty password gets in.
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_FALSE(Authority::login(QStringLiteral("admin"), QString()));

    // A full save while hashing fails stores no empty password for an account still on its
    // name.
    PasswordHash::failHashingForTests(false);
    // Guest is looked up while it still uses its name as password, and the full save runs while
    // hashing fails. After clearing, an empty password must not work and the name still must.
    UserNS::clear();
    ASSERT_TRUE(loginAsGuest());
    PasswordHash::failHashingForTests(true);
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    PasswordHash::failHashingForTests(false);
    UserNS::clear();
    EXPECT_FALSE(Authority::login(QStringLiteral("guest"), QString()));
    EXPECT_TRUE(loginAsGuest());
}

TEST_F(AuthorityTest, full_save_keeps_an_account_never_looked_up)
{
    ASSERT_TRUE(loginAsAdmin());
    UserNS::loadAll();
    ASSERT_EQ(Authority::changePassword(QStringLiteral("guest"), QStringLiteral("g2"),
                                        QStringLiteral("g2")),
              Authority::PasswordChange::Changed);
    // Guest's changed password is saved. The run after the restart never looks guest up, yet its
    // full save must keep that password, which the final login checks.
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
