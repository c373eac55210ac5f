// SPDX-License-Identifier: MIT
#pragma once

#include "Camera.h"
#include "CameraNS.h"
#include "EventLoopWait.h"
#include "IVistrel.h"
#include "SimCamera.h"
#include "StationFixture.h"
#include "Viewer.h"
#include "ViewerNS.h"
#include "VistrelLoader.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

inline constexpr char kCamAdmin[] = "admin";
inline constexpr char kCamPassword[] = "cam-pw";
inline constexpr char kEscapedPassword[] = "p@ss:w/o?r#d%";

// The cameras tests' name for the shared wait, with their generous default deadline.
inline bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 15000)
{
    return testsupport::waitUntil(done, timeoutMs);
}

// A station whose viewers drive real controls, created from the tavlin plugin by class
// identity as the main window does, against simulated cameras on loopback.
class LiveStationFixture : public StationFixture
{
protected:
    void TearDown() override
    {
        ViewerNS::stopAll();
        for (auto &control : m_controls)
            delete control;
        m_controls = {};
        m_cameras = {};
        StationFixture::TearDown();
    }

    // The controls of the given viewer indices (the others stay empty), handed to the viewers.
    void makeControls(std::initializer_list<int> indices)
    {
        for (int index : indices) {
            tavlin::IVistrel *control = m_loader.create(QStringLiteral("Tavlin.Vistrel"));
            ASSERT_NE(control, nullptr) << m_loader.errorString().toStdString();
            control->widget()->resize(320, 240);
            control->widget()->show();
            m_controls[std::size_t(index)] = control;
        }
        ViewerNS::setControlSource([this](int index) { return m_controls[std::size_t(index)]; });
    }

    vxsim::SimCamera &startSim(int index, vxsim::CameraConfig config = simConfig())
    {
        auto &sim = m_cameras[std::size_t(index)];
        sim = std::make_unique<vxsim::SimCamera>(std::move(config));
        EXPECT_TRUE(sim->start());
        return *sim;
    }

    static vxsim::CameraConfig simConfig()
    {
        vxsim::CameraConfig config;
        config.admin = {kCamAdmin, kCamPassword};
        config.frameRate = 10;
        return config;
    }

    // Points the camera record at the simulator and its recording folders into the scratch
    // folder.
    Camera *configureCamera(int index, uint16_t port)
    {
        Camera *camera = CameraNS::getCamera(index);
        camera->setIP(QStringLiteral("127.0.0.1"));
        camera->setPort(port);
        camera->setLoginID(QString::fromLatin1(kCamAdmin));
        camera->setPassword(QString::fromLatin1(kCamPassword));
        camera->setVideoPath(path(QStringLiteral("video/cam%1").arg(index + 1)));
        camera->setSnapshotPath(path(QStringLiteral("snapshot/cam%1").arg(index + 1)));
        camera->setViewer(camera->getViewer());
        return camera;
    }

    QStringList filesIn(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }

    tavlin::VistrelLoader m_loader;
    std::array<tavlin::IVistrel *, 16> m_controls{};
    std::array<std::unique_ptr<vxsim::SimCamera>, 16> m_cameras;
};
