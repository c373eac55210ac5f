// SPDX-License-Identifier: MIT
#include "AccessLogWatch.h"
#include "AppEvent.h"
#include "AppEventNS.h"
#include "AuthForm.h"
#include "FirstStartFixture.h"
#include "LockForm.h"
#include "ModalDriver.h"
#include "OperatorNotice.h"
#include "PasswordTryGate.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Upper bound for one check to be answered; once it passes, waitForAnswer returns false and the
// calling assertion fails.
constexpr int kAnswerDeadlineMs = 10000;

// Lets the window run until its try has been answered (after its error box, if any).
bool waitForAnswer(QSignalSpy &answered)
{
    // The count is read first because the answer may already have come while the click ran;
    // QSignalSpy::wait only counts emissions after it starts, so it would otherwise sit out the
    // whole deadline.
    return answered.count() > 0 || answered.wait(kAnswerDeadlineMs);
}

class LoginWindowsTest : public FirstStartFixture
{
protected:
    // Sets the ID directly but types the password key by key, then clicks the login button; the
    // spy is made before the click so that an answer given during the click is still counted.
    void typeAndLogin(AuthForm &form, const QString &id, const QString &password)
    {
        form.loginIdField()->setText(id);
        QTest::keyClicks(form.passwordField(), password);
        QSignalSpy answered(&form, &AuthForm::tryFinished);
        QTest::mouseClick(form.loginButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForAnswer(answered));
    }

    // The throttle on a clock the test moves.
    void useTestClock()
    {
        // The lambda reads m_nowMs on every call, so a test moves time by adding to m_nowMs and
        // then asks the gate to refreshWait.
        Authority::throttle().setClock([this] { return m_nowMs; });
    }

    // The test clock's current time in milliseconds; the tests only add to it, for example
    // kFirstDelayMs to end the first wait.
    qint64 m_nowMs = 1000000;
};

// One row of the login table: the typed ID and password, whether the main window should follow,
// and the access log line expected.
struct LoginCase {
    const char *name;
    const char *loginId;
    const char *password;
    bool succeeds;
    const char *logged; // the access log's last line ends with this; nullptr: no line at all
};

// Lets googletest print a failing row by its name rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const LoginCase &c)
{
    return os << c.name;
}

class LoginWindow : public LoginWindowsTest, public ::testing::WithParamInterface<LoginCase>
{
};

// The success handler takes the place of opening the main window: it closes the form through
// closeAfterLogin, which must not count as abandoning the station.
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
    // A row with no expected line, the empty ID, must leave the access log untouched.
    if (c.logged == nullptr) {
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    } else {
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.back().endsWith(QString::fromLatin1(c.logged))) << log.back().toStdString();
        // The typed password must never appear in the log, even when it is wrong.
        EXPECT_FALSE(log.back().contains(QStringLiteral("wrong-password")));
    }
    if (c.succeeds) {
        EXPECT_TRUE(boxes.boxTexts().isEmpty());
    } else {
        // A refusal shows exactly one box, with message 4, clears the password and keeps the ID
        // for the next try.
        EXPECT_EQ(boxes.boxTexts(), QStringList{LangStrNS::getMessage(4)});
        EXPECT_TRUE(form.passwordField()->text().isEmpty());
        EXPECT_EQ(form.loginIdField()->text(), QString::fromLatin1(c.loginId));
    }
}

// The name generator turns each row's name into the test name, so names must stay letters, digits
// and underscores. The upper-case row shows that passwords are compared with case.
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

// After the refusal the password field is empty, so the typed text is the whole new password; one
// log line is written per try, two in all.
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
    QSignalSpy answered(&form, &AuthForm::tryFinished);
    QTest::keyClick(form.passwordField(), Qt::Key_Return); // the login button is the default
    ASSERT_TRUE(waitForAnswer(answered));

    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(accessLogLines().size(), 2);
}

// The inner scope destroys the first form before the second is made. Closing without a login emits
// abandoned once; closing through closeAfterLogin after a login emits nothing.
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

// The password is set without typing so the click is the only event; the checks right after it run
// before the event loop turns again, which is why isChecking is still true.
TEST_F(LoginWindowsTest, the_password_is_checked_on_a_worker_with_the_button_disabled)
{
    AuthForm form;
    bool loggedIn = false;
    Authority::setLoginSucceededHandler([&] {
        form.closeAfterLogin();
        loggedIn = true;
    });
    form.show();
    form.loginIdField()->setText(QStringLiteral("admin"));
    form.passwordField()->setText(QStringLiteral("admin"));
    QSignalSpy answered(&form, &AuthForm::tryFinished);

    QTest::mouseClick(form.loginButton(), Qt::LeftButton);

    // The click has returned to the event loop before any answer.
    EXPECT_TRUE(form.tryGate().isChecking());
    EXPECT_FALSE(form.loginButton()->isEnabled());
    EXPECT_FALSE(loggedIn);
    // The button is disabled, so this click has no effect; answered staying at 1 shows that only
    // one check ran.
    QTest::mouseClick(form.loginButton(), Qt::LeftButton); // a second click starts nothing
    ASSERT_TRUE(waitForAnswer(answered));
    EXPECT_EQ(answered.count(), 1);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(accessLogLines().size(), 1);
}

struct AbandonCase {
    const char *name;
    bool destroy; // the window is destroyed during the check rather than closed
};

std::ostream &operator<<(std::ostream &os, const AbandonCase &c)
{
    return os << c.name;
}

class AbandonedCheck : public LoginWindowsTest, public ::testing::WithParamInterface<AbandonCase>
{
};

// The form lives in a unique_ptr so the destroyed row can delete it mid-check. The handler here
// does not close the form, so loggedIn can only change if a late answer is acted on.
TEST_P(AbandonedCheck, its_answer_logs_nobody_in)
{
    auto form = std::make_unique<AuthForm>();
    QSignalSpy abandoned(form.get(), &AuthForm::abandoned);
    bool loggedIn = false;
    Authority::setLoginSucceededHandler([&] { loggedIn = true; });
    form->show();
    form->loginIdField()->setText(QStringLiteral("admin"));
    form->passwordField()->setText(QStringLiteral("admin"));
    QTest::mouseClick(form->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(form->tryGate().isChecking());

    if (GetParam().destroy) {
        // Deletes the form while the worker may still be checking; whatever comes back must log
        // nobody in.
        form.reset();
    } else {
        form->close();
        EXPECT_EQ(abandoned.count(), 1);
    }
    // Anything the worker could still post would be handled here.
    QCoreApplication::processEvents();

    EXPECT_FALSE(loggedIn);
    EXPECT_FALSE(Authority::currentUser());
    EXPECT_TRUE(accessLogLines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, AbandonedCheck,
                         ::testing::Values(AbandonCase{"closed", false},
                                           AbandonCase{"destroyed", true}),
                         [](const auto &row) { return std::string(row.param.name); });

// The first kFreeTries - 1 wrong tries leave the label hidden and the button enabled; try number
// kFreeTries shows the wait label and disables the button.
TEST_F(LoginWindowsTest, after_five_wrong_passwords_the_window_says_to_wait_and_stays_usable)
{
    useTestClock();
    AuthForm form;
    bool loggedIn = false;
    Authority::setLoginSucceededHandler([&] {
        form.closeAfterLogin();
        loggedIn = true;
    });
    form.show();
    ModalDriver boxes;
    for (int i = 0; i < LoginThrottle::kFreeTries - 1; ++i) {
        typeAndLogin(form, QStringLiteral("admin"), QStringLiteral("wrong"));
        EXPECT_TRUE(form.waitLabel()->isHidden()) << i;
        EXPECT_TRUE(form.loginButton()->isEnabled()) << i;
    }

    typeAndLogin(form, QStringLiteral("admin"), QStringLiteral("wrong"));

    EXPECT_FALSE(form.waitLabel()->isHidden());
    EXPECT_TRUE(form.waitLabel()->text().contains(QStringLiteral("wait 1 s")))
        << form.waitLabel()->text().toStdString();
    EXPECT_FALSE(form.loginButton()->isEnabled());
    // The window still takes typing; Enter tries nothing while it waits.
    QTest::keyClicks(form.passwordField(), QStringLiteral("admin"));
    EXPECT_EQ(form.passwordField()->text(), QStringLiteral("admin"));
    QTest::keyClick(form.passwordField(), Qt::Key_Return);
    EXPECT_FALSE(form.tryGate().isChecking());
    // Exactly one log line per wrong try: the Enter pressed during the wait logged nothing.
    EXPECT_EQ(accessLogLines().size(), LoginThrottle::kFreeTries);

    // Nothing polls the test clock, so after moving it the test makes the gate look again; the
    // text typed during the wait is still in the field, and Return uses it.
    m_nowMs += LoginThrottle::kFirstDelayMs;
    form.tryGate().refreshWait();
    EXPECT_TRUE(form.waitLabel()->isHidden());
    ASSERT_TRUE(form.loginButton()->isEnabled());
    QSignalSpy answered(&form, &AuthForm::tryFinished);
    QTest::keyClick(form.passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitForAnswer(answered));
    EXPECT_TRUE(loggedIn);
    // One box for each wrong try and none for the success.
    EXPECT_EQ(boxes.boxTexts().size(), LoginThrottle::kFreeTries);
}

// A station whose access log cannot be written: a folder stands where the file should be.
class FullDiskLoginTest : public LoginWindowsTest
{
protected:
    // Records the operator's notices: each error is stored and quits the nested loop that
    // waitForError may be running.
    class RecordedNotice : public OperatorNotice
    {
    public:
        void showError(const QString &text) override
        {
            errors.append(text);
            m_shown.quit();
        }
        void showInfo(const QString &text) override { infos.append(text); }

        // Lets the station run until an error has been shown, or a deadline passes.
        bool waitForError()
        {
            // The loop is entered only while no error is recorded, so an error already shown
            // returns at once; otherwise the single-shot timer ends the wait at the deadline.
            if (errors.isEmpty()) {
                QTimer::singleShot(kAnswerDeadlineMs, &m_shown, &QEventLoop::quit);
                m_shown.exec();
            }
            return !errors.isEmpty();
        }

        QStringList errors;
        QStringList infos;

    private:
        QEventLoop m_shown;
    };

    // The notice is installed before any window exists, and a folder is made at the access log's
    // path so every write to the log fails.
    void SetUp() override
    {
        LoginWindowsTest::SetUp();
        OperatorNotice::install(&m_notice);
        ASSERT_TRUE(QDir().mkpath(AppPaths::accessLogFile()));
    }

    void TearDown() override
    {
        // Uninstalled before the base teardown, while m_notice is still alive.
        OperatorNotice::install(nullptr);
        LoginWindowsTest::TearDown();
    }

    RecordedNotice m_notice;
};

// A wrong try and a right one on a station that cannot write its log: the right one still logs in,
// the operator sees one error naming the log path, the event list gets one event with the same
// text, and the watch keeps retrying.
TEST_F(FullDiskLoginTest, the_operator_gets_in_is_told_once_and_the_log_catches_up)
{
    AccessLogWatch watch;
    QSignalSpy events(&watch, &AccessLogWatch::eventAdded);
    AuthForm form;
    bool loggedIn = false;
    Authority::setLoginSucceededHandler([&] {
        form.closeAfterLogin();
        loggedIn = true;
    });
    form.show();
    ModalDriver boxes;

    typeAndLogin(form, QStringLiteral("admin"), QStringLiteral("wrong"));
    EXPECT_FALSE(loggedIn); // a wrong password still fails
    typeAndLogin(form, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(loggedIn);

    ASSERT_TRUE(m_notice.waitForError());
    EXPECT_EQ(m_notice.errors.size(), 1);
    EXPECT_TRUE(m_notice.errors.front().contains(AppPaths::accessLogFile()));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(AppEventNS::getLastEvent()->Desc(), m_notice.errors.front());
    EXPECT_TRUE(watch.isRetrying());
    EXPECT_EQ(boxes.boxTexts(), QStringList{LangStrNS::getMessage(4)});

    // Removing the folder lets the file be written; retryNow writes the held lines in try order,
    // the failure (message 4) before the success (message 3), adds one event, and shows no second
    // error.
    ASSERT_TRUE(QDir(AppPaths::accessLogFile()).removeRecursively());
    watch.retryNow();

    const QStringList log = accessLogLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" -- admin -- ") + LangStrNS::getMessage(4)));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" -- admin -- ") + LangStrNS::getMessage(3)));
    EXPECT_FALSE(watch.isRetrying());
    EXPECT_EQ(events.count(), 2); // and the event list says the log is written again
    EXPECT_EQ(m_notice.errors.size(), 1);
}

// Logs in as guest before each test, so the lock belongs to guest and the SetUp login has already
// written a log line.
class LockWindowTest : public LoginWindowsTest
{
protected:
    void SetUp() override
    {
        LoginWindowsTest::SetUp();
        ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    }

    // Static so that the driver's lambda can call it while capturing only the form; it returns
    // false if no answer comes before the deadline.
    static bool tryUnlock(LockForm &lock, const QString &text)
    {
        lock.passwordField()->setText(text);
        QSignalSpy answered(&lock, &LockForm::tryFinished);
        QTest::mouseClick(lock.unlockButton(), Qt::LeftButton);
        return waitForAnswer(answered);
    }
};

TEST_F(LockWindowTest, only_the_current_users_password_unlocks)
{
    LockForm lock;
    int unlocks = 0;
    QObject::connect(&lock, &LockForm::unlocked, &lock, [&] { ++unlocks; });
    ModalDriver driver; // closes the message boxes, noting their texts
    // lock.lock() runs the window modally, and the driver hands it to these steps: the admin
    // password is refused with one box, Escape and close leave the window shown, and the guest
    // password unlocks it.
    driver.then([&lock](QWidget *modal) {
        ASSERT_EQ(modal, &lock);
        EXPECT_TRUE(tryUnlock(lock, QStringLiteral("admin"))); // another account's password
        QTest::keyClick(lock.passwordField(), Qt::Key_Escape); // Escape does not unlock
        lock.close();                                          // nor does the window manager
        EXPECT_TRUE(lock.isVisible());
        lock.passwordField()->setText(QStringLiteral("guest"));
        QTest::keyClick(lock.passwordField(), Qt::Key_Return);
    });

    lock.lock();

    // After lock() returns: a single unlock, the window hidden, one box for the wrong password,
    // and the field emptied.
    EXPECT_EQ(unlocks, 1);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(driver.boxTexts(), QStringList{LangStrNS::getMessage(9)});
    EXPECT_TRUE(lock.passwordField()->text().isEmpty());
}

TEST_F(LockWindowTest, wrong_passwords_are_logged_and_then_make_the_window_wait)
{
    useTestClock();
    LockForm lock;
    int unlocks = 0;
    QObject::connect(&lock, &LockForm::unlocked, &lock, [&] { ++unlocks; });
    lock.show();
    ModalDriver boxes;
    // The SetUp login has already written a line, so the count is taken relative to it.
    const qsizetype loggedBefore = accessLogLines().size();

    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        ASSERT_TRUE(tryUnlock(lock, QStringLiteral("wrong")));

    const QStringList log = accessLogLines();
    ASSERT_EQ(log.size(), loggedBefore + LoginThrottle::kFreeTries);
    // Each wrong unlock is logged under guest with message 114.
    EXPECT_TRUE(log.back().endsWith(QStringLiteral(" -- guest -- ") + LangStrNS::getMessage(114)))
        << log.back().toStdString();
    EXPECT_FALSE(lock.waitLabel()->isHidden());
    EXPECT_FALSE(lock.unlockButton()->isEnabled());

    // Moving past the first delay and refreshing enables the button again; the right password then
    // unlocks once, and there is one box per wrong try.
    m_nowMs += LoginThrottle::kFirstDelayMs;
    lock.tryGate().refreshWait();
    ASSERT_TRUE(lock.unlockButton()->isEnabled());
    ASSERT_TRUE(tryUnlock(lock, QStringLiteral("guest")));
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(boxes.boxTexts().size(), LoginThrottle::kFreeTries);
}

} // namespace
