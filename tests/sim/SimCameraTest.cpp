// SPDX-License-Identifier: MIT
#include "PictureCache.h"
#include "RawClient.h"
#include "SimServer.h"
#include "StatusBlock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

// Every fixture camera has an administrator "admin" with password "secret", one ordinary user
// "guest", and 30 pictures per second; the tests' credentials rely on this.
CameraConfig testConfig()
{
    CameraConfig config;
    config.admin = {"admin", "secret"};
    config.users = {{"guest", "guest1"}};
    config.frameRate = 30;
    return config;
}

class SimCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(camera.start()); }

    Answer asAdmin(const std::string &target)
    {
        return fetch(camera.port(), target, "admin", "secret");
    }

    // The stream as read by a raw client until `pictures` whole pictures arrived.
    std::vector<StreamPart> readStream(size_t pictures, std::string *head = nullptr)
    {
        RawClient client(camera.port());
        EXPECT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "secret"));
        std::vector<StreamPart> parts;
        // Makes up to 100 reads of 100 ms each. Since read returns everything buffered so far,
        // each round re-splits the whole body from its start and counts complete pictures,
        // stopping once enough arrived or the camera closed.
        for (int round = 0; round < 100; ++round) {
            const std::string all = client.read(64 << 20, 100);
            const size_t end = all.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            if (head)
                *head = all.substr(0, end + 4);
            parts = splitStream(all.substr(end + 4));
            size_t whole = 0;
            for (const StreamPart &part : parts)
                whole += !part.status && part.complete;
            if (whole >= pictures || client.closedByPeer())
                break;
        }
        return parts;
    }

    CameraConfig config = testConfig();
    SimCamera camera{config};
};

} // namespace

// rejectFault sets the camera's rejectCredentials fault, so even valid credentials get 401.
struct AuthCase {
    const char *name;
    const char *user;
    const char *password;
    bool rejectFault;
    int status;
    const char *body; // expected body of "/GetMyself.cgi" on 200
};

class SimCameraAuth : public SimCameraTest, public ::testing::WithParamInterface<AuthCase>
{
};

TEST_P(SimCameraAuth, answers_login_query_by_credentials)
{
    const AuthCase &c = GetParam();
    Faults faults;
    faults.rejectCredentials = c.rejectFault;
    camera.setFaults(faults);
    const Answer answer = fetch(camera.port(), "/GetMyself.cgi", c.user, c.password);
    EXPECT_EQ(answer.status, c.status);
    // Each refusal, whatever its cause, must carry a Basic challenge in its head.
    if (c.status == 200)
        EXPECT_EQ(answer.body, c.body);
    else
        EXPECT_NE(answer.head.find("WWW-Authenticate: Basic"), std::string::npos);
}

// The last lambda turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimCameraAuth,
    ::testing::Values(AuthCase{"administrator", "admin", "secret", false, 200, "Administrator"},
                      AuthCase{"ordinary_user", "guest", "guest1", false, 200, "guest"},
                      AuthCase{"wrong_password", "admin", "guest1", false, 401, ""},
                      AuthCase{"unknown_user", "nobody", "secret", false, 401, ""},
                      AuthCase{"no_credentials", "", "", false, 401, ""},
                      AuthCase{"rejected_by_fault", "admin", "secret", true, 401, ""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SimCameraTest, login_answer_can_be_overridden)
{
    // The override text is served as given, trailing space included.
    camera.setAdminLoginAnswer("administrator ");
    EXPECT_EQ(asAdmin("/GetMyself.cgi").body, "administrator ");
}

TEST_F(SimCameraTest, accepts_basic_credentials_as_encoded_by_any_client)
{
    camera.setUsers({"admin", "admin"}, {});
    RawClient client(camera.port());
    // The header name and scheme are written in lower case by hand, and the answer must still be
    // 200.
    ASSERT_TRUE(client.sendRaw("GET /GetMyself.cgi HTTP/1.0\r\nauthorization: basic "
                               "YWRtaW46YWRtaW4=\r\n\r\n"));
    const std::string all = client.read(4096, 5000);
    EXPECT_EQ(all.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << all;
    // 13 is the length of "Administrator", the administrator's login answer at the end of the
    // body.
    EXPECT_EQ(all.substr(all.size() - 13), "Administrator");
}

TEST_F(SimCameraTest, status_query_answers_the_block_for_the_user)
{
    camera.setServerAudio(1);
    const Answer admin = asAdmin("/GetStatus.cgi");
    ASSERT_EQ(admin.status, 200);
    // The body is 87 bytes, matching its Content-Length. The byte at offset 81 reads '1' once
    // server audio is on, and the byte at offset 23 is '0' for the administrator but '1' for the
    // guest.
    ASSERT_EQ(admin.body.size(), 87u);
    EXPECT_EQ(admin.body[81], '1');
    EXPECT_EQ(admin.body[23], '0');
    EXPECT_NE(admin.head.find("Content-Length: 87\r\n"), std::string::npos);
    EXPECT_EQ(fetch(camera.port(), "/GetStatus.cgi", "guest", "guest1").body[23], '1');
}

TEST_F(SimCameraTest, version_and_capability_texts)
{
    EXPECT_EQ(asAdmin("/GetVer.cgi?VName=Camera").body, "CamVer = 506\n");
    EXPECT_EQ(asAdmin("/GetCapability.cgi").body, "Resolution = 255\nQuality = 31\n");
    // setCapabilityText replaces the whole text, the Quality line included.
    camera.setCapabilityText("Resolution = 40\n");
    EXPECT_EQ(asAdmin("/GetCapability.cgi").body, "Resolution = 40\n");

    // A second camera from the changed config leaves out the Quality line and prints the mask 0x28
    // in decimal as 40.
    config.qualityLine = false;
    config.resolutionMask = 0x28;
    SimCamera twoLevel(config);
    ASSERT_TRUE(twoLevel.start());
    EXPECT_EQ(fetch(twoLevel.port(), "/GetCapability.cgi", "admin", "secret").body,
              "Resolution = 40\n");
}

TEST_F(SimCameraTest, unknown_path_is_not_found)
{
    EXPECT_EQ(asAdmin("/NoSuch.cgi").status, 404);
}

TEST_F(SimCameraTest, malformed_request_is_refused)
{
    RawClient client(camera.port());
    ASSERT_TRUE(client.sendRaw("HELLO\r\n\r\n"));
    // A line with no method, target and version gets a 400 status line.
    EXPECT_EQ(client.read(4096, 5000).rfind("HTTP/1.0 400 ", 0), 0u);
}

TEST_F(SimCameraTest, oversized_request_head_is_dropped_unanswered)
{
    RawClient client(camera.port());
    // A 9000-byte header line must make the camera close without answering.
    ASSERT_TRUE(client.sendRaw("GET /GetStatus.cgi HTTP/1.0\r\nX-Pad: " + std::string(9000, 'a') +
                               "\r\n\r\n"));
    EXPECT_TRUE(client.waitClosed(5000));
    // A zero timeout returns the buffer as it stands, so "" means not one byte came before the
    // close.
    EXPECT_EQ(client.read(1, 0), "");
    // An empty path counts requests of every path, so 0 means the dropped request was not
    // recorded.
    EXPECT_EQ(camera.requestCount(""), 0);
}

TEST_F(SimCameraTest, serves_answers_set_for_further_paths)
{
    camera.setAnswer("/GetLog.cgi", "line 1\nline 2\n");
    // The query is split off the path and kept raw, space included. Answers set this way still
    // need valid credentials, as the 401 shows.
    EXPECT_EQ(fetch(camera.port(), "/GetLog.cgi?Page=2&x y", "guest", "guest1").body,
              "line 1\nline 2\n");
    EXPECT_EQ(camera.requests().back().query, "Page=2&x y");
    EXPECT_EQ(fetch(camera.port(), "/GetLog.cgi", "guest", "wrong").status, 401);
}

TEST_F(SimCameraTest, records_what_each_request_carried)
{
    asAdmin("/GetVer.cgi?VName=Camera");
    RawClient client(camera.port());
    ASSERT_TRUE(client.get("/GetStatus.cgi", "guest", "guest1", "HTTP/1.1"));
    // Reading the answer before checking ensures the second request is already recorded.
    client.read(4096, 5000);

    EXPECT_EQ(camera.requestCount("/GetVer.cgi"), 1);
    // The empty path counts both requests, whatever their path.
    EXPECT_EQ(camera.requestCount(""), 2);
    const std::vector<RequestRecord> records = camera.requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].requestLine, "GET /GetVer.cgi?VName=Camera HTTP/1.0");
    EXPECT_EQ(records[0].query, "VName=Camera");
    EXPECT_EQ(records[0].user, "admin");
    EXPECT_EQ(records[0].userAgent, "ZirOrured");
    EXPECT_EQ(records[0].status, 200);
    EXPECT_EQ(records[1].httpVersion, "HTTP/1.1");
    EXPECT_EQ(records[1].user, "guest");
    EXPECT_EQ(camera.lastRequestLine(), "GET /GetStatus.cgi HTTP/1.1");
}

TEST_F(SimCameraTest, setting_changes_advance_counter_a)
{
    const int before = camera.state().counterA;
    // Setting the resolution it already has leaves counterA alone. Each real change adds one, so
    // one resolution change plus one motion-detection change gives before + 2.
    camera.setResolution(camera.state().resolution);
    EXPECT_EQ(camera.state().counterA, before);
    camera.setResolution(1);
    camera.setMotionDetection(true);
    EXPECT_EQ(camera.state().counterA, before + 2);
}

TEST_F(SimCameraTest, motion_counts_only_while_detection_is_enabled)
{
    // A trigger while motion detection is off is not counted.
    camera.triggerMotion();
    EXPECT_EQ(camera.state().motionCounter, 0);
    camera.setMotionDetection(true);
    camera.triggerMotion();
    camera.triggerMotion();
    EXPECT_EQ(camera.state().motionCounter, 2);
    // The status block shows the counter as six zero-padded digits.
    EXPECT_EQ(asAdmin("/GetStatus.cgi").body.substr(StatusBlock::kMotionCounter, 6), "000002");
}

TEST_F(SimCameraTest, motion_request_needs_the_administrator)
{
    camera.setMotionDetection(true);
    // A guest gets 404 rather than 401 for this administrator-only request.
    EXPECT_EQ(fetch(camera.port(), "/TriggerMotion.cgi", "guest", "guest1").status, 404);
    EXPECT_EQ(asAdmin("/TriggerMotion.cgi").status, 200);
    EXPECT_EQ(camera.state().motionCounter, 1);
}

TEST_F(SimCameraTest, periodic_motion_triggers_by_itself)
{
    camera.setMotionDetection(true);
    camera.setMotionPeriodMs(20);
    // Polls for up to 2 s (200 x 10 ms) for two triggers at the 20 ms period.
    for (int i = 0; i < 200 && camera.state().motionCounter < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(camera.state().motionCounter, 2);
}

TEST_F(SimCameraTest, stream_puts_status_block_between_marker_and_picture)
{
    std::string head;
    const std::vector<StreamPart> parts = readStream(3, &head);
    EXPECT_EQ(head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_NE(head.find("Content-Type: multipart/x-mixed-replace"), std::string::npos);
    // The multipart stream head has no Content-Length.
    EXPECT_EQ(head.find("Content-Length"), std::string::npos);
    ASSERT_GE(parts.size(), 6u);
    // Parts alternate status block, then picture. i + 1 < size skips a trailing status block
    // without its picture, and only complete pictures are decoded, since the last one may be cut
    // off where reading stopped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        ASSERT_TRUE(parts[i].status) << "part " << i;
        EXPECT_EQ(parts[i].bytes.size(), StatusBlock::kLength);
        EXPECT_EQ(parts[i].bytes[StatusBlock::kUserFlag], '0');
        ASSERT_FALSE(parts[i + 1].status) << "part " << i + 1;
        if (parts[i + 1].complete) {
            EXPECT_TRUE(decodeJpeg(parts[i + 1].bytes).ok);
        }
    }
    // The camera's own count must also reach 3 pictures sent.
    EXPECT_TRUE(camera.waitForPictures(3, 5000));
}

TEST_F(SimCameraTest, stream_follows_state_changes)
{
    camera.setResolution(5);
    camera.setServerAudio(1);
    const std::vector<StreamPart> parts = readStream(1);
    ASSERT_GE(parts.size(), 2u);
    // The status block before the first picture already shows resolution 5 and audio on, and the
    // picture has the 160 x 120 of the index5 row below.
    EXPECT_EQ(parts[0].bytes[StatusBlock::kResolution], '5');
    EXPECT_EQ(parts[0].bytes[StatusBlock::kServerAudio], '1');
    const JpegInfo info = decodeJpeg(parts[1].bytes);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);
}

TEST_F(SimCameraTest, closed_camera_sends_status_blocks_only)
{
    camera.setOpen(false);
    RawClient client(camera.port());
    ASSERT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "secret"));
    std::string all = client.readUntil("\r\n\r\n", 5000);
    const size_t start = all.find("\r\n\r\n") + 4;
    std::vector<StreamPart> parts;
    // Up to 50 reads of 100 ms; each returns the whole buffer, so the body is re-split from start
    // until two parts are there.
    for (int round = 0; round < 50 && parts.size() < 2; ++round) {
        all = client.read(1 << 20, 100);
        parts = splitStream(all.substr(start));
    }
    ASSERT_GE(parts.size(), 2u);
    for (const StreamPart &part : parts) {
        ASSERT_TRUE(part.status);
        // While the camera is closed, each status block starts with "00", and not one picture is
        // sent.
        EXPECT_EQ(part.bytes.substr(0, 2), "00");
    }
    EXPECT_EQ(camera.picturesSent(), 0u);
}

TEST_F(SimCameraTest, grey_pictures_have_one_component)
{
    camera.setGrey(true);
    const std::vector<StreamPart> parts = readStream(1);
    ASSERT_GE(parts.size(), 2u);
    // A grey picture decodes to a single component.
    EXPECT_EQ(decodeJpeg(parts[1].bytes).components, 1);
}

// Without printed text a picture depends on its tick only: two cameras of different names send
// the same picture, and the clock does not change it either.
TEST(SimPictureText, pictures_without_text_carry_no_caption_or_clock)
{
    CameraConfig plain;
    plain.burnedInText = false;
    PictureCache a;
    PictureCache b;
    // Both keys use tick 7; only burnedInText differs between the configs.
    const auto key = PictureCache::keyFor(plain, 7);
    EXPECT_EQ(*a.picture(key, "FRONT DOOR"), *b.picture(key, "YARD"));

    CameraConfig printed;
    const auto printedKey = PictureCache::keyFor(printed, 7);
    EXPECT_NE(*a.picture(printedKey, "FRONT DOOR"), *b.picture(printedKey, "YARD"));
}

struct SizeCase {
    const char *name;
    int index;
    const char *version;
    int width;
    int height;
};

class SimCameraPictures : public SimCameraTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(SimCameraPictures, picture_has_table_size_and_leading_app1)
{
    const SizeCase &c = GetParam();
    // The version is set first because the size for index 6 depends on it.
    camera.setVersion(c.version);
    camera.setResolution(c.index);
    const std::vector<StreamPart> parts = readStream(1);
    ASSERT_GE(parts.size(), 2u);
    const std::string &jpeg = parts[1].bytes;
    const JpegInfo info = decodeJpeg(jpeg);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.components, 3);
    // APP1 right after the start-of-image marker, and a baseline frame header.
    ASSERT_GT(jpeg.size(), 12u);
    // The APP1 marker comes right after the start-of-image marker. Its two length bytes at offsets
    // 4 and 5 put the six-byte identifier, trailing zero included, at offset 6. FF C0 marks the
    // baseline frame header.
    EXPECT_EQ(jpeg.substr(2, 2), "\xFF\xE1");
    EXPECT_EQ(jpeg.substr(6, 6), std::string("VXSIM\0", 6));
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
}

// Only index 6 changes with the version: "506" and "5061" give 704 x 576, while "505" and "50"
// give 1280 x 960.
INSTANTIATE_TEST_SUITE_P(Rows, SimCameraPictures,
                         ::testing::Values(SizeCase{"index0", 0, "506", 176, 144},
                                           SizeCase{"index1", 1, "506", 352, 288},
                                           SizeCase{"index2", 2, "506", 320, 240},
                                           SizeCase{"index3", 3, "506", 640, 480},
                                           SizeCase{"index4", 4, "506", 128, 96},
                                           SizeCase{"index5", 5, "506", 160, 120},
                                           SizeCase{"index6_version_506", 6, "506", 704, 576},
                                           SizeCase{"index6_version_5061", 6, "5061", 704, 576},
                                           SizeCase{"index6_version_505", 6, "505", 1280, 960},
                                           SizeCase{"index6_version_50", 6, "50", 1280, 960},
                                           SizeCase{"index7", 7, "506", 1280, 1024}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SimServer, serves_each_camera_on_its_own_port)
{
    SimServer server;
    // Each camera is set up before start and is given a port of its own.
    server.addCamera().setAdminLoginAnswer("first");
    server.addCamera().setAdminLoginAnswer("second");
    ASSERT_TRUE(server.start());
    ASSERT_NE(server.camera(0).port(), server.camera(1).port());
    EXPECT_EQ(fetch(server.camera(0).port(), "/GetMyself.cgi", "admin", "admin").body, "first");
    EXPECT_EQ(fetch(server.camera(1).port(), "/GetMyself.cgi", "admin", "admin").body, "second");
    // url puts the credentials before the loopback address and the camera's port.
    EXPECT_EQ(server.camera(1).url("u", "p"),
              "http://u:p@127.0.0.1:" + std::to_string(server.camera(1).port()));
    // After stop, the camera is no longer running, and a new connection to its port fails.
    server.stop();
    EXPECT_FALSE(server.camera(0).running());
    EXPECT_FALSE(RawClient(server.camera(0).port()).connected());
}
