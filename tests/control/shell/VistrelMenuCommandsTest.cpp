// SPDX-License-Identifier: MIT
#include "CameraFixture.h"
#include "VistrelUi.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using tavlin::VistrelMenu;

namespace
{

struct CameraItemCase {
    const char *name;
    int id;              // the menu command
    const char *request; // what the camera receives for it from an administrator
};

// The camera settings items of the menus, chosen by an ordinary user and by an administrator.
class VistrelMenuCommands : public CameraFixture,
                            public ::testing::WithParamInterface<CameraItemCase>
{
protected:
    void SetUp() override
    {
        startCamera();
        makeControl();
    }
    std::string pathOf(const std::string &request) { return request.substr(0, request.find('?')); }
    bool received(const std::string &request)
    {
        for (const vxsim::RequestRecord &r : camera->requests())
            if (r.requestLine == "GET " + request + " HTTP/1.0")
                return true;
        return false;
    }
};

} // namespace

TEST_P(VistrelMenuCommands, ordinary_user_changes_nothing_on_the_camera)
{
    const CameraItemCase &c = GetParam();
    connectAs(1);
    control->Ui().Execute(c.id);
    // A command the user may send, started after the refused one, shows the camera has had
    // time to see anything sent before it.
    ASSERT_EQ(control->GetLog(), tavlin::VResult::ok());
    ASSERT_TRUE(camera->waitForRequests("/GetLog.cgi", 1, 5000));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(camera->requestCount(pathOf(c.request)), 0);
}

TEST_P(VistrelMenuCommands, administrator_sends_the_request)
{
    const CameraItemCase &c = GetParam();
    connectAs(2);
    control->Ui().Execute(c.id);
    ASSERT_TRUE(camera->waitForRequests(pathOf(c.request), 1, 5000));
    EXPECT_TRUE(received(c.request)) << camera->lastRequestLine();
}

// The simulated camera starts at resolution 3, quality 2 and no rotation: each item differs.
INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelMenuCommands,
    ::testing::Values(CameraItemCase{"rotate_180", VistrelMenu::kRotateFirst + 1,
                                     "/SetActiveXState.cgi?Rotate=1"},
                      CameraItemCase{"resolution_320", VistrelMenu::kResolutionFirst + 2,
                                     "/ChangeResolution.cgi?ResType=2"},
                      CameraItemCase{"quality_low", VistrelMenu::kQualityFirst + 1,
                                     "/ChangeCompressRatio.cgi?Ratio=1"}),
    [](const auto &row) { return std::string(row.param.name); });

class VistrelRecordDialogMethod : public CameraFixture
{
};

// The recording dialog asks for no level: an ordinary user of a camera records what he sees.
TEST_F(VistrelRecordDialogMethod, serves_an_ordinary_user)
{
    startCamera();
    makeControl();
    connectAs(1);
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            poll.stop();
            dialog->reject();
        }
    });
    poll.start();
    EXPECT_EQ(control->RecordDialog(), tavlin::VResult::ok());
    EXPECT_TRUE(shown);
}
