// SPDX-License-Identifier: MIT
#pragma once

#include "MessageBoxNotice.h"
#include "SingleInstance.h"
#include "StationContext.h"
#include "StopSignals.h"

#include <memory>

class AuthForm;
class CameraLostWatch;
class HeartbeatLog;
class MainForm;
class ReconnectTimer;
class ScheduleTimer;
class StorageManager;

// The station's run from start to end, as a list of stages. Each stage says whether the start
// goes on; a stage that ends it has already told the operator why. Later stages (cameras,
// windows) are added in run() in their order.
class StationApp
{
public:
    // The single-instance name is the user's own; a test run gives one of its own. A stop
    // signal of the system gets stopBoundSeconds to close the station before it is ended.
    explicit StationApp(const QString &instanceName = SingleInstance::defaultServerName(),
                        unsigned stopBoundSeconds = StopSignals::kDefaultBoundSeconds);
    ~StationApp();
    StationApp(const StationApp &) = delete;
    StationApp &operator=(const StationApp &) = delete;

    // Runs the stages, then the event loop while a window is up; the process's exit code.
    int run();

    MainForm *mainForm() const { return m_mainForm.get(); }
    StationContext &context() { return m_context; }
    AuthForm *authForm() const { return m_authForm.get(); }

private:
    // One station per user: a later start asks the running one to the front, says so and ends.
    bool claimInstance();
    // The configuration store. A refused start (another station, an unreadable configuration)
    // tells the operator and ends; a load that failed tells the operator and goes on.
    bool openConfiguration();
    void reportRefusal();
    // The main window is loaded before the configuration, so that the viewers the configuration
    // creates find their controls. False when the control plugin cannot give them.
    bool loadMainWindow();
    // Before any camera connects: what a crash left half-recorded becomes playable.
    void recoverRecordings();
    // The login window; a login shows the main window, connects the cameras and starts the
    // reconnect, lost-camera and storage timers. Closing it ends the station.
    void showLogin();
    void onLogin();
    // The window thread's heartbeat, when the environment asks for it (a diagnostic for long
    // runs; see HeartbeatLog).
    void startHeartbeat();
    // The event loop runs until the main window closes or the login window is closed.
    int runWindows();
    // A stop signal: the station closes as its exit button closes it (recordings finished,
    // the configuration released), without asking anything.
    void closeForStop();

    // First, so that it is gone last: its time bound covers the whole close.
    StopSignals m_stopSignals;
    // The station's state (configuration, users, cameras, viewers, layouts): it outlives every
    // window and timer below, which reach it through the station's modules.
    StationContext m_context;
    MessageBoxNotice m_notice;
    SingleInstance m_instance;
    std::unique_ptr<MainForm> m_mainForm;
    std::unique_ptr<AuthForm> m_authForm;
    std::unique_ptr<ReconnectTimer> m_reconnect;
    std::unique_ptr<CameraLostWatch> m_lostWatch;
    std::unique_ptr<StorageManager> m_storage;
    std::unique_ptr<ScheduleTimer> m_schedule;
    std::unique_ptr<HeartbeatLog> m_heartbeat;
};
