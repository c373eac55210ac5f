// SPDX-License-Identifier: MIT
#include "WindowDesign.h"
#include "AlarmMsgForm.h"
#include "AppCfgForm.h"
#include "CalendarForm.h"
#include "InputForm.h"
#include "ModalDriver.h"
#include "MsgForm.h"
#include "WindowsFixture.h"

#include <QLabel>

#include <functional>

namespace
{

TEST(WindowDesign, places_by_object_name_and_lifts_a_tab_page)
{
    // The expectations below show design units of one fifteenth of a pixel: {150, 450, 300, 600}
    // gives QRect(10, 30, 20, 40).
    constexpr DesignControl kTable[] = {{"first", {150, 450, 300, 600}},
                                        {"second", {0, 0, 15, 30}}};
    QWidget window;
    window.setObjectName(QStringLiteral("second"));
    // The window is found by its object name: "second" is 15 by 30 units, which is 1 by 2 pixels.
    EXPECT_EQ(WindowDesign::sizeOf(&window, kTable), QSize(1, 2));

    auto *named = new QLabel(&window);
    named->setObjectName(QStringLiteral("first"));
    WindowDesign::place(named, kTable);
    EXPECT_EQ(named->geometry(), QRect(10, 30, 20, 40));
    // The third argument lifts the control by 300 units, so y becomes (450 - 300) / 15 = 10 while
    // x and the size stay the same.
    WindowDesign::place(named, kTable, 300);
    EXPECT_EQ(named->geometry(), QRect(10, 10, 20, 40));

    auto *unnamed = new QLabel(&window);
    unnamed->setGeometry(1, 2, 3, 4);
    WindowDesign::place(unnamed, kTable);
    EXPECT_EQ(unnamed->geometry(), QRect(1, 2, 3, 4)) << "a control the design lacks stays put";
}

// The warnings WindowDesign gives for controls its tables do not name.
QStringList &unplaced()
{
    // A static list, so the message handler, a plain function, can reach it. Each test clears it
    // before opening its window.
    static QStringList names;
    return names;
}

void noteUnplaced(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Only warnings about a missing design rectangle are kept; every other message is dropped
    // while the handler is installed.
    if (type == QtWarningMsg && text.contains(QLatin1String("no design rectangle")))
        unplaced().append(text);
}

struct WindowCase {
    const char *name;
    std::function<void()> open; // builds the window, shows it and closes it again
};

class WindowDesignOfEachWindow : public WindowsFixture,
                                 public testing::WithParamInterface<WindowCase>
{
};

// A control whose object name its window's design table lacks (a typo on either side) would be
// left unsized in the top left corner.
TEST_P(WindowDesignOfEachWindow, every_control_finds_its_rectangle)
{
    ASSERT_TRUE(AppConfigNS::initialize());
    unplaced().clear();
    // The handler collects messages only while the window opens. The previous handler is restored
    // before the expectation is checked.
    const QtMessageHandler previous = qInstallMessageHandler(noteUnplaced);
    GetParam().open();
    qInstallMessageHandler(previous);
    EXPECT_EQ(unplaced(), QStringList());
}

const WindowCase kWindows[] = {
    {"configuration",
     [] {
         AppCfgForm form;
         form.show();
     }},
    {"calendar",
     [] {
         CalendarForm form;
         form.show();
     }},
    {"input",
     [] {
         ModalDriver driver;
         driver.then([](QWidget *) { InputForm::closeWindow(); });
         InputForm::showForm(QStringLiteral("Name:"), QStringLiteral("Input"), {}, false);
     }},
    {"message_strip",
     [] {
         MsgForm::showMessage(24);
         MsgForm::closeWindow();
     }},
    {"alarm",
     [] {
         // A bell that does nothing is set for the duration of the case.
         AlarmMsgForm::setBell([] {});
         AlarmMsgForm::addMsg(QStringLiteral("camera 1 lost"));
         AlarmMsgForm::closeWindow();
         // The case waits up to 20 seconds for the alarm window to be gone, then clears the bell
         // so that no later test inherits it.
         testsupport::waitUntil([] { return AlarmMsgForm::instance() == nullptr; }, 20000);
         AlarmMsgForm::setBell({});
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowDesignOfEachWindow, testing::ValuesIn(kWindows),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
