// SPDX-License-Identifier: MIT
#include "RawClient.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

// Fixture with one camera at 50 frames per second, whose faults are changed while it is running.
class SimFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraConfig config;
        config.frameRate = 50;
        config.state.resolution = 5; // small pictures keep the streams short
        camera = std::make_unique<SimCamera>(config);
        ASSERT_TRUE(camera->start());
    }

    // Read, modify, write: the lambda starts from the camera's current Faults, so it sets only the
    // fields it needs and the rest stay as they were.
    void inject(const std::function<void(Faults &)> &change)
    {
        Faults faults = camera->faults();
        change(faults);
        camera->setFaults(faults);
    }

    // Opens the stream and reads it until the camera closes it or `limit` bytes arrived.
    std::vector<StreamPart> streamParts(size_t limit, bool *closed = nullptr)
    {
        RawClient client(camera->port());
        EXPECT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "admin"));
        const std::string all = client.read(limit, 5000);
        if (closed)
            *closed = client.closedByPeer();
        // Without a header terminator there is nothing to split, so an empty list is returned.
        const size_t end = all.find("\r\n\r\n");
        return end == std::string::npos ? std::vector<StreamPart>{}
                                        : splitStream(all.substr(end + 4));
    }

    // Counts the parts that match both flags; each bool comparison adds 0 or 1. For example,
    // count(parts, false, false) counts pictures that were cut off.
    static size_t count(const std::vector<StreamPart> &parts, bool status, bool complete = true)
    {
        size_t n = 0;
        for (const StreamPart &part : parts)
            n += part.status == status && part.complete == complete;
        return n;
    }

    std::unique_ptr<SimCamera> camera;
};

} // namespace

TEST_F(SimFaults, status_code_for_every_path)
{
    // With no path set, httpStatus applies to every request, the stream included.
    inject([](Faults &f) { f.httpStatus = 404; });
    EXPECT_EQ(fetch(camera->port(), "/GetStatus.cgi", "admin", "admin").status, 404);
    EXPECT_EQ(fetch(camera->port(), "/GetData.cgi?Status=1", "admin", "admin").status, 404);
}

TEST_F(SimFaults, status_code_for_one_path)
{
    // httpStatusPath narrows the status to one path; other paths still answer 200.
    inject([](Faults &f) {
        f.httpStatus = 503;
        f.httpStatusPath = "/GetMyself.cgi";
    });
    EXPECT_EQ(fetch(camera->port(), "/GetMyself.cgi", "admin", "admin").status, 503);
    EXPECT_EQ(fetch(camera->port(), "/GetVer.cgi?VName=Camera", "admin", "admin").status, 200);
}

TEST_F(SimFaults, wrong_credentials_win_over_status_fault)
{
    inject([](Faults &f) { f.httpStatus = 503; });
    // Credentials are checked first: a wrong password gives 401 even while a 503 fault is set.
    EXPECT_EQ(fetch(camera->port(), "/GetStatus.cgi", "admin", "wrong").status, 401);
}

TEST_F(SimFaults, stalled_answer_sends_nothing_until_stop)
{
    inject([](Faults &f) {
        f.stall = StallPoint::BeforeHeaders;
        f.stallPath = "/GetStatus.cgi";
    });
    RawClient client(camera->port());
    ASSERT_TRUE(client.get("/GetStatus.cgi", "admin", "admin"));
    // Confirms that the camera received the request, so the empty read below is due to the stall
    // and not to a slow request.
    ASSERT_TRUE(camera->waitForRequests("/GetStatus.cgi", 1, 5000));
    EXPECT_EQ(client.read(1, 200), "");
    EXPECT_FALSE(client.closedByPeer());

    // stop must close the stalled connection and leave no open connections.
    camera->stop();
    EXPECT_TRUE(client.waitClosed(5000));
    EXPECT_EQ(client.read(1, 0), "");
    EXPECT_EQ(camera->openConnections(), 0);
}

TEST_F(SimFaults, slow_answer_comes_after_its_delay)
{
    inject([](Faults &f) {
        f.delayMs = 1000;
        f.delayPath = "/GetMyself.cgi";
    });
    RawClient client(camera->port());
    ASSERT_TRUE(client.get("/GetMyself.cgi", "admin", "admin"));
    // Nothing arrives within 200 ms of a 1000 ms delay; the 5000 ms read then gets the full
    // answer, whose body ends with "Administrator" (13 characters).
    EXPECT_EQ(client.read(1, 200), "");
    const std::string all = client.read(4096, 5000);
    EXPECT_EQ(all.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_EQ(all.substr(all.size() - 13), "Administrator");
}

TEST_F(SimFaults, stall_after_headers_sends_no_body)
{
    // No stallPath is set, so the stall also covers the stream path.
    inject([](Faults &f) { f.stall = StallPoint::AfterHeaders; });
    RawClient client(camera->port());
    ASSERT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "admin"));
    const std::string head = client.readUntil("\r\n\r\n", 5000);
    ASSERT_EQ(head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    // Asking for one byte past the head and getting only the head shows that no body byte came
    // within 200 ms.
    EXPECT_EQ(client.read(head.size() + 1, 200), head);
    camera->stop();
    EXPECT_TRUE(client.waitClosed(5000));
}

TEST_F(SimFaults, stop_ends_a_stream_whose_client_stopped_reading)
{
    // Resolution 7 at 100 frames per second produces large pictures quickly.
    camera->setResolution(7);
    camera->setFrameRate(100);
    RawClient client(camera->port());
    ASSERT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "admin"));
    ASSERT_TRUE(camera->waitForPictures(1, 5000));
    // Enough pictures to fill both socket buffers, so the camera blocks in send().
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // stop must return and close the connection even while sending is blocked.
    camera->stop();
    EXPECT_EQ(camera->openConnections(), 0);
    EXPECT_FALSE(camera->running());
}

TEST_F(SimFaults, connection_dropped_mid_picture)
{
    // With the value 2, two whole pictures arrive, then a third is cut short and the connection
    // closes; the 64 MB limit lets the camera close first.
    inject([](Faults &f) { f.dropMidPictureAfter = 2; });
    bool closed = false;
    const std::vector<StreamPart> parts = streamParts(64 << 20, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(count(parts, false, true), 2u);
    EXPECT_EQ(count(parts, false, false), 1u);
    ASSERT_FALSE(parts.empty());
    EXPECT_FALSE(parts.back().complete);
}

TEST_F(SimFaults, stream_closes_after_n_pictures)
{
    // closeAfterPictures = 3 ends the stream after three whole pictures with no partial one, and
    // picturesSent agrees.
    inject([](Faults &f) { f.closeAfterPictures = 3; });
    bool closed = false;
    const std::vector<StreamPart> parts = streamParts(64 << 20, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(count(parts, false, true), 3u);
    EXPECT_EQ(count(parts, false, false), 0u);
    EXPECT_EQ(camera->picturesSent(), 3u);
}

TEST_F(SimFaults, picture_that_never_ends)
{
    inject([](Faults &f) { f.endlessPicture = true; });
    bool closed = false;
    // The camera never closes, so the 1 MB limit ends the read: one status part, then one
    // unfinished picture of more than 900000 bytes.
    const std::vector<StreamPart> parts = streamParts(1 << 20, &closed);
    EXPECT_FALSE(closed);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].status);
    EXPECT_FALSE(parts[1].complete);
    EXPECT_GT(parts[1].bytes.size(), 900000u);
}

TEST_F(SimFaults, picture_size_outside_the_table)
{
    inject([](Faults &f) { f.outOfTableSize = true; });
    // 200000 bytes are enough for the first status part and the first picture, parts[1], which
    // must decode as 800 by 600.
    const std::vector<StreamPart> parts = streamParts(200000);
    ASSERT_GE(parts.size(), 2u);
    const JpegInfo info = decodeJpeg(parts[1].bytes);
    EXPECT_EQ(info.width, 800);
    EXPECT_EQ(info.height, 600);
}

TEST_F(SimFaults, stream_without_status_blocks)
{
    inject([](Faults &f) {
        // statusEvery = 0 turns status parts off, and closeAfterPictures makes the read end after
        // four pictures.
        f.statusEvery = 0;
        f.closeAfterPictures = 4;
    });
    const std::vector<StreamPart> parts = streamParts(64 << 20);
    EXPECT_EQ(count(parts, true), 0u);
    EXPECT_EQ(count(parts, false), 4u);
}

TEST_F(SimFaults, status_block_before_every_second_picture)
{
    inject([](Faults &f) {
        // statusEvery = 2 puts a status part before the first picture and then before every second
        // one, giving S P P S P P for four pictures.
        f.statusEvery = 2;
        f.closeAfterPictures = 4;
    });
    const std::vector<StreamPart> parts = streamParts(64 << 20);
    std::string pattern;
    for (const StreamPart &part : parts)
        pattern += part.status ? 'S' : 'P';
    EXPECT_EQ(pattern, "SPPSPP");
}
