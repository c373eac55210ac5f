// SPDX-License-Identifier: MIT
#include "AuthForm.h"
#include "LockForm.h"
#include "ModalDriver.h"
#include "FirstStartFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{

class LoginWindowsTest : public FirstStartFixture
{
protected:
    void typeAndLogin(AuthForm &form, const QString &id, const QString &password)
    {
        form.loginIdField()->setText(id);
        QTest::keyClicks(form.passwordField(), password);
        QTest::mouseClick(form.loginButton(), Qt::LeftButton);
    }
};

struct LoginCase {
    const char *name;
    const char *loginId;
    const char *password;
    bool succeeds;
    const char *logged; // the access log's last line ends with this; nullptr: no line at all
};

std::ostream &operator<<(std::ostream &os, const LoginCase &c)
{
    return os << c.name;
}

class LoginWindow : public LoginWindowsTest, public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginWindow, logs_in_or_refuses_with_the_error_box_and_its_log_line)
{
    const LoginCase &c = GetParam();
    AuthForm form;
    QSignalSpy abandoned(&form, &AuthForm::abandoned);
    bool mainWindowShown = false;
    Authority::setLoginSucceededHandler([&] {
        form.closeAfterLogin();
        mainWindowShown = true;
    });
    form.show();
    ModalDriver boxes;

    typeAndLogin(form, QString::fromLatin1(c.loginId), QString::fromLatin1(c.password));

    EXPECT_EQ(mainWindowShown, c.succeeds);
    EXPECT_EQ(form.isVisible(), !c.succeeds);
    EXPECT_EQ(abandoned.count(), 0);
    const QStringList log = accessLogLines();
    if (c.logged == nullptr) {
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    } else {
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.back().endsWith(QString::fromLatin1(c.logged))) << log.back().toStdString();
        EXPECT_FALSE(log.back().contains(QStringLiteral("wrong-password")));
    }
    if (c.succeeds) {
        EXPECT_TRUE(boxes.boxTexts().isEmpty());
    } else {
        EXPECT_EQ(boxes.boxTexts(), QStringList{LangStrNS::getMessage(4)});
        EXPECT_TRUE(form.passwordField()->text().isEmpty());
        EXPECT_EQ(form.loginIdField()->text(), QString::fromLatin1(c.loginId));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, LoginWindow,
    ::testing::Values(
        LoginCase{"admin_right_password", "admin", "admin", true, " -- admin -- Login succeeded"},
        LoginCase{"guest_right_password", "guest", "guest", true, " -- guest -- Login succeeded"},
        LoginCase{"wrong_password", "admin", "wrong-password", false,
                  " -- admin -- Login failed: the login ID or the password is wrong."},
        LoginCase{"password_of_the_other_case", "admin", "ADMIN", false,
                  " -- admin -- Login failed: the login ID or the password is wrong."},
        LoginCase{"unknown_name", "mallory", "mallory", false,
                  " -- mallory -- Login failed: the login ID or the password is wrong."},
        LoginCase{"empty_login_id", "", "admin", false, nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoginWindowsTest, a_failed_attempt_leaves_the_window_ready_for_the_next_one)
{
    AuthForm form;
    bool loggedIn = false;
    Authority::setLoginSucceededHandler([&] {
        form.closeAfterLogin();
        loggedIn = true;
    });
    form.show();
    ModalDriver boxes;

    typeAndLogin(form, QStringLiteral("admin"), QStringLiteral("nope"));
    ASSERT_FALSE(loggedIn);
    QTest::keyClicks(form.passwordField(), QStringLiteral("admin"));
    QTest::keyClick(form.passwordField(), Qt::Key_Return); // the login button is the default

    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(accessLogLines().size(), 2);
}

TEST_F(LoginWindowsTest, closing_the_window_without_a_login_ends_the_station_and_after_one_not)
{
    {
        AuthForm form;
        QSignalSpy abandoned(&form, &AuthForm::abandoned);
        form.show();
        form.close();
        EXPECT_EQ(abandoned.count(), 1);
    }
    AuthForm form;
    QSignalSpy abandoned(&form, &AuthForm::abandoned);
    Authority::setLoginSucceededHandler([&] { form.closeAfterLogin(); });
    form.show();
    typeAndLogin(form, QStringLiteral("guest"), QStringLiteral("guest"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(abandoned.count(), 0);
}

TEST_F(LoginWindowsTest, escape_clears_the_fields_and_keeps_the_station)
{
    AuthForm form;
    QSignalSpy abandoned(&form, &AuthForm::abandoned);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.loginIdField()->setText(QStringLiteral("admin"));
    QTest::keyClicks(form.passwordField(), QStringLiteral("adm"));

    QTest::keyClick(form.passwordField(), Qt::Key_Escape);
    EXPECT_EQ(abandoned.count(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.loginIdField()->text().isEmpty());
    EXPECT_TRUE(form.passwordField()->text().isEmpty());

    form.close(); // only the close box ends it
    EXPECT_EQ(abandoned.count(), 1);
}

class LockWindowTest : public LoginWindowsTest
{
protected:
    void SetUp() override
    {
        LoginWindowsTest::SetUp();
        ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    }
};

TEST_F(LockWindowTest, only_the_current_users_password_unlocks)
{
    LockForm lock;
    int unlocks = 0;
    lock.setUnlockHandler([&] {
        ++unlocks;
        lock.closeUnlocked();
    });
    ModalDriver driver;
    const auto type = [&lock](const QString &text) {
        return [&lock, text](QWidget *modal) {
            ASSERT_EQ(modal, &lock);
            lock.passwordField()->setText(text);
            QTest::keyClick(lock.passwordField(), Qt::Key_Return);
        };
    };
    driver.then(type(QStringLiteral("admin"))); // another account's password
    driver.then([](QWidget *box) { qobject_cast<QMessageBox *>(box)->accept(); });
    driver.then([&lock](QWidget *) {
        QTest::keyClick(lock.passwordField(), Qt::Key_Escape); // Escape does not unlock
        lock.close();                                          // nor does the window manager
        EXPECT_TRUE(lock.isVisible());
        lock.passwordField()->setText(QStringLiteral("guest"));
        QTest::mouseClick(lock.unlockButton(), Qt::LeftButton);
    });

    lock.lock();

    EXPECT_EQ(unlocks, 1);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(driver.boxTexts(), QStringList{LangStrNS::getMessage(9)});
    EXPECT_TRUE(lock.passwordField()->text().isEmpty());
}

} // namespace
