// SPDX-License-Identifier: MIT
#include "CameraFixture.h"

#include <QElapsedTimer>

namespace
{

struct LifecycleCase {
    const char *name;
    vxsim::StallPoint stall;
    const char *stallPath;
    int closeAfterPictures;
};

class VistrelLifecycle : public CameraFixture, public ::testing::WithParamInterface<LifecycleCase>
{
};

// Every control owns threads that may be blocked in the network when the host lets it go: the
// destruction aborts them and waits a bounded time, and nothing is left behind.
TEST_P(VistrelLifecycle, creates_connects_and_destroys_a_hundred_times_within_bounds)
{
    vxsim::CameraConfig config = cameraConfig();
    config.faults.stall = GetParam().stall;
    config.faults.stallPath = GetParam().stallPath;
    config.faults.closeAfterPictures = GetParam().closeAfterPictures;
    startCamera(config);
    qint64 slowestMs = 0;
    for (int i = 0; i < 100; ++i) {
        auto viewer = std::make_unique<tavlin::Vistrel>();
        EventRecorder sink;
        uint32_t cookie = 0;
        viewer->Advise(&sink, &cookie);
        if (i % 2 == 0) { // half of them never get a window
            viewer->resize(320, 240);
            viewer->show();
        }
        ASSERT_EQ(viewer->put_URL(QString::fromStdString(camera->adminUrl())),
                  tavlin::VResult::ok())
            << "round " << i;
        pumpUntil([] { return false; }, i % 5 * 10);
        QElapsedTimer clock;
        clock.start();
        viewer.reset();
        slowestMs = std::max(slowestMs, clock.elapsed());
    }
    // One thread wait is bounded by 3000 ms; an aborted request ends long before.
    EXPECT_LT(slowestMs, 3000);
    EXPECT_TRUE(camera->waitForConnections(0, 5000)) << camera->openConnections() << " open";
}

INSTANTIATE_TEST_SUITE_P(
    Vistrel, VistrelLifecycle,
    ::testing::Values(LifecycleCase{"streaming", vxsim::StallPoint::None, "", -1},
                      LifecycleCase{"stream_stalls_after_headers", vxsim::StallPoint::AfterHeaders,
                                    "/GetData.cgi", -1},
                      LifecycleCase{"login_stalls", vxsim::StallPoint::BeforeHeaders,
                                    "/GetMyself.cgi", -1},
                      LifecycleCase{"camera_ends_streams", vxsim::StallPoint::None, "", 2}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
