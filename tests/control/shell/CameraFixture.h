// SPDX-License-Identifier: MIT
#pragma once

#include "EventRecorder.h"
#include "PicturePane.h"
#include "SimCamera.h"
#include "Vistrel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Starts a simulated camera with one admin and one viewer account, builds a shown control advised
// to two recording sinks, and pumps the Qt event loop until a condition holds. Tests call
// startCamera, then makeControl, then connectAs, and may then poll picturesShown.
inline constexpr char kAdminPassword[] = "adm!n-pw";
inline constexpr char kUserPassword[] = "v1ewer-pw";

inline vxsim::CameraConfig cameraConfig()
{
    vxsim::CameraConfig c;
    c.admin = {"admin", kAdminPassword};
    c.users = {{"viewer", kUserPassword}};
    c.frameRate = 25;
    c.name = "GATE";
    return c;
}

// Runs the event loop until `done` holds or the time runs out.
inline bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // Each pass pumps events in short slices and rechecks done; at the deadline done is asked once
    // more, so a condition met during the last slice still counts as success.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A simulated camera and a control with its window, 640 x 480, with two connected sinks.
class CameraFixture : public ::testing::Test
{
protected:
    void startCamera(vxsim::CameraConfig config = cameraConfig())
    {
        camera = std::make_unique<vxsim::SimCamera>(std::move(config));
        ASSERT_TRUE(camera->start());
    }
    void makeControl()
    {
        control = std::make_unique<tavlin::Vistrel>();
        uint32_t cookie = 0;
        ASSERT_TRUE(control->Advise(&sinkA, &cookie).isOk());
        ASSERT_TRUE(control->Advise(&sinkB, &cookie).isOk());
        control->resize(640, 480);
        control->show();
    }
    // Connects as administrator (level 2) or as the ordinary user (level 1).
    void connectAs(int level)
    {
        // Any level other than 2 logs in as the viewer and then waits for that level, so only 1
        // and 2 can succeed.
        const std::string url = level == 2 ? camera->url("admin", kAdminPassword)
                                           : camera->url("viewer", kUserPassword);
        ASSERT_EQ(control->put_URL(QString::fromStdString(url)), tavlin::VResult::ok());
        ASSERT_TRUE(pumpUntil([&] { return control->UserLevel() == level; }));
    }
    bool picturesShown(int panes = 1)
    {
        return pumpUntil([&] {
            for (int i = 0; i < panes; ++i) {
                if (!control->Pane(i)->HasPicture())
                    return false;
            }
            return true;
        });
    }
    void TearDown() override
    {
        // sinkA and sinkB are declared after control, so they would be destroyed before it;
        // resetting control here keeps it from outliving the sinks it was advised.
        control.reset();
        camera.reset();
    }

    std::unique_ptr<vxsim::SimCamera> camera;
    std::unique_ptr<tavlin::Vistrel> control;
    EventRecorder sinkA;
    EventRecorder sinkB;
};
