// SPDX-License-Identifier: MIT
#include "AlarmMsgForm.h"
#include "CameraWebPage.h"
#include "FirstStartFixture.h"
#include "GeneralDate.h"
#include "InputForm.h"
#include "ModalDriver.h"
#include "MsgForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Closes any input window left open before the base teardown, because an open window keeps its
// masking from one prompt to the next and would carry it into the next test.
class InputWindowTest : public FirstStartFixture
{
protected:
    void TearDown() override
    {
        InputForm::closeWindow();
        FirstStartFixture::TearDown();
    }

    // Types text into the input window when it comes up and confirms it with Enter.
    static ModalDriver::Action typeAndConfirm(const QString &text, QLineEdit::EchoMode *seen)
    {
        // The action captures the text by value and writes the echo mode through seen, so seen
        // must outlive the driver's run. A failed ASSERT_NE returns only from this lambda, not
        // from the test.
        return [text, seen](QWidget *modal) {
            auto *form = qobject_cast<InputForm *>(modal);
            ASSERT_NE(form, nullptr);
            *seen = form->inputField()->echoMode();
            form->inputField()->setText(text);
            // Return confirms, so the answer carries the typed text and is not cancelled.
            QTest::keyClick(form->inputField(), Qt::Key_Return);
        };
    }
};

// The four queued actions serve the four showForm calls in order. The first prompt asks for
// hiding, so its field is Password. The second asks not to, yet is still Password because the same
// window stays open. The third is closed by its close box, so it is cancelled with empty text
// despite its default "x". The fourth gets a new window and is Normal again.
TEST_F(InputWindowTest, a_field_once_masked_stays_masked_until_the_window_is_closed)
{
    ModalDriver driver;
    QLineEdit::EchoMode first{}, second{}, afterClose{};
    driver.then(typeAndConfirm(QStringLiteral("s3cret"), &first));
    driver.then(typeAndConfirm(QStringLiteral("plain"), &second));
    // Closing instead of confirming ends the window itself, which drops the masking for the prompt
    // after it.
    driver.then([](QWidget *modal) { modal->close(); });
    driver.then(typeAndConfirm(QStringLiteral("shown"), &afterClose));

    const InputForm::Answer hidden = InputForm::showForm(
        QStringLiteral("Own password:"), QStringLiteral("Change Password"), {}, true);
    const InputForm::Answer notHidden =
        InputForm::showForm(QStringLiteral("Name:"), QStringLiteral("Input"), {}, false);
    const InputForm::Answer cancelled = InputForm::showForm(
        QStringLiteral("Name:"), QStringLiteral("Input"), QStringLiteral("x"), false);
    const InputForm::Answer fresh =
        InputForm::showForm(QStringLiteral("Name:"), QStringLiteral("Input"), {}, false);

    EXPECT_EQ(first, QLineEdit::Password);
    EXPECT_EQ(hidden.text, QStringLiteral("s3cret"));
    EXPECT_FALSE(hidden.Canceled);
    EXPECT_EQ(second, QLineEdit::Password); // the earlier prompt asked for hiding
    EXPECT_EQ(notHidden.text, QStringLiteral("plain"));
    EXPECT_TRUE(cancelled.Canceled);
    EXPECT_TRUE(cancelled.text.isEmpty());
    EXPECT_EQ(afterClose, QLineEdit::Normal); // the close box ended that window
    EXPECT_EQ(fresh.text, QStringLiteral("shown"));
}

TEST_F(InputWindowTest, shows_the_prompt_title_and_default_text)
{
    ModalDriver driver;
    QString title, prompt, shownDefault;
    driver.then([&](QWidget *modal) {
        auto *form = qobject_cast<InputForm *>(modal);
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        prompt = form->promptLabel()->text();
        shownDefault = form->inputField()->text();
        // OK without editing hands back the default text unchanged as the answer.
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
    });

    // The prompt comes first and the window title second. Both come from the shipped language
    // file, so the check is against real captions.
    const InputForm::Answer answer = InputForm::showForm(
        LangStrNS::getMessage(11), LangStrNS::getString(52), QStringLiteral("default"), false);

    EXPECT_EQ(title, LangStrNS::getString(52));
    EXPECT_EQ(prompt, LangStrNS::getMessage(11));
    EXPECT_EQ(shownDefault, QStringLiteral("default"));
    EXPECT_EQ(answer.text, QStringLiteral("default"));
}

// Alarm windows get their clock and bell from this fixture, so time stamps follow m_now and every
// bell is counted in m_bells.
class AlarmWindowTest : public FirstStartFixture
{
protected:
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        AlarmMsgForm::setClock([this] { return m_now; });
        AlarmMsgForm::setBell([this] { ++m_bells; });
    }
    void TearDown() override
    {
        AlarmMsgForm::closeWindow();
        // Waits for instance() to become null rather than assuming the close takes effect at once,
        // so the next test starts without an alarm window.
        waitUntil([] { return AlarmMsgForm::instance() == nullptr; });
        FirstStartFixture::TearDown();
    }

    // Builds one expected line of alarm text: the GeneralDate text of when, then ": ", then the
    // message, then a CRLF ending.
    QString line(const QDateTime &when, const char *message) const
    {
        return GeneralDate::toText(when) + QStringLiteral(": ") + QString::fromLatin1(message) +
               QStringLiteral("\r\n");
    }

    // A fixed starting time that tests advance with addSecs, so each alarm gets its own stamp.
    QDateTime m_now{QDate(2026, 3, 14), QTime(9, 26, 53)};
    int m_bells = 0;
};

// Alarms stamped at first, first + 2 s and first + 5 s must read Camera 3, Camera 2, Camera 1 from
// the top. Each addMsg rings the bell once, giving 3.
TEST_F(AlarmWindowTest, alarms_stack_newest_first_each_with_a_bell)
{
    const QDateTime first = m_now;
    AlarmMsgForm::addMsg(QStringLiteral("Camera 1: Motion Detected"));
    m_now = m_now.addSecs(2);
    AlarmMsgForm::addMsg(QStringLiteral("Camera 2: Motion Detected"));
    m_now = m_now.addSecs(3);
    AlarmMsgForm::addMsg(QStringLiteral("Camera 3: Motion Detected"));

    ASSERT_NE(AlarmMsgForm::instance(), nullptr);
    EXPECT_TRUE(AlarmMsgForm::instance()->isVisible());
    EXPECT_EQ(AlarmMsgForm::instance()->text(),
              line(m_now, "Camera 3: Motion Detected") +
                  line(first.addSecs(2), "Camera 2: Motion Detected") +
                  line(first, "Camera 1: Motion Detected"));
    EXPECT_EQ(m_bells, 3);
}

TEST_F(AlarmWindowTest, closing_the_window_discards_its_alarms)
{
    AlarmMsgForm::addMsg(QStringLiteral("old alarm"));
    // The instance only becomes null once the close has been handled, hence the wait. The next
    // alarm then opens a window that holds only its own line.
    AlarmMsgForm::instance()->close();
    ASSERT_TRUE(waitUntil([] { return AlarmMsgForm::instance() == nullptr; }));

    AlarmMsgForm::addMsg(QStringLiteral("new alarm"));

    ASSERT_NE(AlarmMsgForm::instance(), nullptr);
    EXPECT_EQ(AlarmMsgForm::instance()->text(), line(m_now, "new alarm"));
}

TEST_F(AlarmWindowTest, keeps_only_as_many_alarms_as_the_event_list)
{
    // With the event list limited to 3, five alarms stamped first + 0 s to first + 4 s leave only
    // alarms 5, 4 and 3, newest first.
    AppConfigNS::appConfig().MaxNumEvent = 3;
    const QDateTime first = m_now;
    for (const char *message : {"alarm 1", "alarm 2", "alarm 3", "alarm 4", "alarm 5"}) {
        AlarmMsgForm::addMsg(QString::fromLatin1(message));
        m_now = m_now.addSecs(1);
    }

    const QString expected = line(first.addSecs(4), "alarm 5") + line(first.addSecs(3), "alarm 4") +
                             line(first.addSecs(2), "alarm 3");
    EXPECT_EQ(AlarmMsgForm::instance()->text(), expected);
    const auto *box = AlarmMsgForm::instance()->findChild<QPlainTextEdit *>("MsgBox");
    ASSERT_NE(box, nullptr);
    // MsgBox shows the same lines with LF endings and no final newline. One LF is therefore added
    // before comparing with the CRLF text turned into LF.
    EXPECT_EQ(box->toPlainText() + QStringLiteral("\n"),
              QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// A window of the operator's with a text field or a button holding the focus.
struct FocusCase {
    const char *name;
    bool typing; // the focus is in a text field
    // Whether the alarm window is expected to become the active window.
    bool alarmTakesFocus;
};

// Prints only the name, so gtest output shows the case name instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const FocusCase &c)
{
    return os << c.name;
}

class AlarmFocusTest : public AlarmWindowTest, public ::testing::WithParamInterface<FocusCase>
{
};

// A plain window holds the focus in either its line edit or its button. The alarm must show and
// ring once in both cases. When the focus is in the field, the window must stay active and keep
// its focus; when the button holds it, the alarm window becomes active.
TEST_P(AlarmFocusTest, takes_the_focus_only_from_a_window_nobody_types_in)
{
    const FocusCase &c = GetParam();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Application Configuration"));
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    // Moves the button below the field so the two widgets do not overlap.
    button->move(0, 40);
    // The cast gives the conditional a common pointer type, which QLineEdit* and QPushButton* lack
    // on their own.
    QWidget *held = c.typing ? static_cast<QWidget *>(field) : button;
    window.show();
    window.activateWindow();
    held->setFocus();
    // Focus arrives through the event loop, so the test waits for it before raising the alarm.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == held; }));

    AlarmMsgForm::addMsg(QStringLiteral("Camera 1 Motion Detected!"));
    QTest::qWait(200); // the window system's activation, if any, arrives meanwhile

    ASSERT_NE(AlarmMsgForm::instance(), nullptr);
    EXPECT_TRUE(AlarmMsgForm::instance()->isVisible());
    EXPECT_EQ(m_bells, 1);
    if (c.alarmTakesFocus) {
        EXPECT_EQ(QApplication::activeWindow(), AlarmMsgForm::instance());
    } else {
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), held);
    }
}

// gtest allows only letters, digits and underscores in parameter names, which is why each case
// name is written that way.
INSTANTIATE_TEST_SUITE_P(Windows, AlarmFocusTest,
                         ::testing::Values(FocusCase{"typing_in_a_field", true, false},
                                           FocusCase{"button_in_focus", false, true}),
                         [](const auto &row) { return std::string(row.param.name); });

class MessageWindowTest : public FirstStartFixture
{
};

TEST_F(MessageWindowTest, strip_shows_the_numbered_message_until_hidden)
{
    // hideMessage only hides the strip. The instance stays, so its visibility can still be read,
    // and closeWindow closes it afterwards so the next test starts without it.
    MsgForm::showMessage(25);
    ASSERT_NE(MsgForm::instance(), nullptr);
    EXPECT_TRUE(MsgForm::instance()->isVisible());
    EXPECT_EQ(MsgForm::instance()->text(), LangStrNS::getMessage(25));
    MsgForm::hideMessage();
    EXPECT_FALSE(MsgForm::instance()->isVisible());
    MsgForm::closeWindow();
}

struct PageCase {
    const char *name;
    const char *cameraAddress;
    const char *opened; // "" when nothing may be opened
};

std::ostream &operator<<(std::ostream &os, const PageCase &c)
{
    return os << c.name;
}

class CameraWebPageAddress : public ::testing::TestWithParam<PageCase>
{
};

// pageAddress must keep an http address with its port and drop the user name and password. It must
// return an empty address for other schemes, a missing host, empty input or a host containing a
// blank.
TEST_P(CameraWebPageAddress, opens_only_plain_camera_addresses_without_credentials)
{
    const PageCase &c = GetParam();
    EXPECT_EQ(CameraWebPage::pageAddress(QString::fromLatin1(c.cameraAddress)).toString(),
              QString::fromLatin1(c.opened));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CameraWebPageAddress,
    ::testing::Values(
        PageCase{"address_and_port", "http://192.0.2.10:8080", "http://192.0.2.10:8080"},
        PageCase{"credentials_dropped", "http://admin:pw@cam.local/", "http://cam.local/"},
        PageCase{"file_refused", "file:///etc/passwd", ""},
        PageCase{"script_refused", "javascript:alert(1)", ""}, PageCase{"no_host", "http://", ""},
        PageCase{"empty", "", ""}, PageCase{"blank_in_host", "http://cam era/", ""}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
