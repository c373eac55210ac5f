// SPDX-License-Identifier: MIT
#include "CameraFixture.h"

using tavlin::VResult;

namespace
{

// Fixture for the command tests: the simulated camera is started before the control is built.
class VistrelCommands : public CameraFixture
{
protected:
    void SetUp() override
    {
        startCamera();
        makeControl();
    }

    // The request target the camera received last for `path` ("/path?query").
    std::string received(const std::string &path)
    {
        // Waits up to 5 s for at least one request on `path`, and returns an empty string if none
        // came.
        if (!camera->waitForRequests(path, 1, 5000))
            return {};
        std::string target;
        // Keeps the last matching request. The request line "GET /SetIP.cgi?x HTTP/1.1" yields
        // "/SetIP.cgi?x", because the first four characters and everything from the last space on
        // are dropped.
        for (const vxsim::RequestRecord &r : camera->requests()) {
            if (r.path == path)
                target = r.requestLine.substr(4, r.requestLine.rfind(' ') - 4);
        }
        return target;
    }
};

TEST_F(VistrelCommands, query_answers_arrive_as_events)
{
    camera->setAnswer("/GetUser.cgi", "admin\nviewer\n");
    camera->setAnswer("/GetLog.cgi", "boot\n");
    connectAs(2);
    // Both queries are accepted at once with ok; their answers arrive later as events.
    EXPECT_EQ(control->GetAllUser(), VResult::ok());
    EXPECT_EQ(control->GetLog(), VResult::ok());
    // The two commands run on threads of their own: either answer may come first.
    EXPECT_TRUE(pumpUntil([&] {
        return sinkB.named("GetLog") == QStringList{"GetLog boot\n"} &&
               !sinkA.named("GetAllUser").isEmpty();
    }));
    EXPECT_EQ(sinkA.named("GetAllUser"), QStringList{"GetAllUser admin\nviewer\n"});
}

TEST_F(VistrelCommands, camera_name_put_is_encoded_sent_and_read_back)
{
    connectAs(2);
    EXPECT_EQ(control->put_CamName("Yard & Gate"), VResult::ok());
    // The name is percent-encoded: each space becomes %20 and the ampersand becomes %26.
    EXPECT_EQ(received("/SetIP.cgi"), "/SetIP.cgi?CameraName=Yard%20%26%20Gate");
    // The camera decodes the name, so the name read back is the one that was put.
    EXPECT_TRUE(
        pumpUntil([&] { return sinkA.named("GetCamName").contains("GetCamName Yard & Gate"); }));
    QString name;
    control->get_CamName(&name);
    EXPECT_EQ(name, "Yard & Gate");
    // A name that contains CR LF is refused with sFalse.
    EXPECT_EQ(control->put_CamName("a\r\nb"), VResult::sFalse());
}

TEST_F(VistrelCommands, new_user_is_listed_in_the_answer_of_set_user)
{
    connectAs(2);
    EXPECT_EQ(control->SetUser("night shift", "p&ss word"), VResult::ok());
    EXPECT_TRUE(pumpUntil([&] { return !sinkA.named("GetAllUser").isEmpty(); }));
    // The answer lists each user with its role, the new user last.
    EXPECT_EQ(sinkA.named("GetAllUser"),
              QStringList{"GetAllUser Administrator = admin\nUser = viewer\nUser = night shift\n"});
}

TEST_F(VistrelCommands, ordinary_user_sets_only_his_own_password)
{
    connectAs(1);
    // This attempt is refused inside the control, before any request is sent.
    EXPECT_EQ(control->SetUser("admin", "x"), VResult::error("You are no authority"));
    EXPECT_EQ(control->SetUser("viewer", "n&w"), VResult::ok());
    EXPECT_EQ(received("/SetUser.cgi"), "/SetUser.cgi?User=viewer&Pass=n%26w");
    // Only one SetUser request reaches the camera, so the refused attempt for admin sent nothing.
    EXPECT_EQ(camera->requestCount("/SetUser.cgi"), 1);
    EXPECT_EQ(control->GetAllUser(), VResult::error("You are not an administrator"));
}

TEST_F(VistrelCommands, open_put_closes_an_open_camera_and_the_report_follows)
{
    connectAs(2);
    // Waits for the connection's Status 1 report, which must arrive exactly once.
    ASSERT_TRUE(pumpUntil([&] { return sinkA.named("Status") == QStringList{"Status 1"}; }));
    EXPECT_EQ(control->put_Open(0), VResult::ok());
    // put_Open(0) sends CloseCamera.cgi with no query.
    EXPECT_EQ(received("/CloseCamera.cgi"), "/CloseCamera.cgi");
    // The property follows the camera's report, not the put.
    EXPECT_TRUE(pumpUntil([&] { return sinkA.named("Status").contains("Status 0"); }));
    int32_t open = -1;
    control->get_Open(&open);
    EXPECT_EQ(open, 0);
}

TEST_F(VistrelCommands, log_in_starts_the_clock_query_for_any_user)
{
    connectAs(1);
    EXPECT_TRUE(pumpUntil([&] { return !sinkA.named("GetTime").isEmpty(); }));
    // The GetTime answer carries a "TimeZone = " entry.
    EXPECT_TRUE(sinkA.named("GetTime").constFirst().contains("TimeZone = "));
}

TEST_F(VistrelCommands, excmd_hands_back_the_answer_and_reports_its_length)
{
    camera->setAnswer("/Raw.cgi", "RAW");
    connectAs(1);
    QByteArray buffer;
    int32_t size = 0;
    // ExCmd returns the answer bytes and their count, 3 for "RAW", and also fires an ExCmd event
    // with that length.
    EXPECT_EQ(control->ExCmd("Raw.cgi?a=1", &buffer, &size), VResult::ok());
    EXPECT_EQ(buffer, "RAW");
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(pumpUntil([&] { return sinkA.named("ExCmd") == QStringList{"ExCmd 3"}; }));
    // Without a buffer, or with a command that contains CR LF, ExCmd returns sFalse and sets the
    // size to -1.
    EXPECT_EQ(control->ExCmd("Raw.cgi", nullptr, &size), VResult::sFalse());
    EXPECT_EQ(size, -1);
    EXPECT_EQ(control->ExCmd("Raw.cgi\r\nX: y", &buffer, &size), VResult::sFalse());
    EXPECT_EQ(size, -1);
    QString answer;
    // JspExCmd hands back the same answer as text.
    EXPECT_EQ(control->JspExCmd("Raw.cgi", &answer), VResult::ok());
    EXPECT_EQ(answer, "RAW");
}

} // namespace
