// SPDX-License-Identifier: MIT
#include "StationApp.h"

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "AuthForm.h"
#include "Authority.h"
#include "CameraDAO.h"
#include "CameraLostWatch.h"
#include "CameraNS.h"
#include "HeartbeatLog.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "LayoutNS.h"
#include "MainForm.h"
#include "ReconnectTimer.h"
#include "ScheduleTimer.h"
#include "StorageManager.h"
#include "VistrelLoader.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

namespace
{

constexpr int kExitRefused = 1;
constexpr int kExitNoControls = 2;

// These texts must reach the operator even when the language file is missing or old.
QString messageOr(qint16 number, const char *fallback)
{
    const QString text = LangStrNS::getMessage(number);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

void raiseStation()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

} // namespace

StationApp::StationApp(const QString &instanceName, unsigned stopBoundSeconds)
    : m_stopSignals(stopBoundSeconds), m_instance(instanceName)
{
}

StationApp::~StationApp()
{
    Authority::setLoginSucceededHandler({});
    m_authForm.reset();
    m_mainForm.reset();
    AppConfigNS::terminate();
}

int StationApp::run()
{
    if (!claimInstance())
        return kExitRefused;
    if (!loadMainWindow())
        return kExitNoControls;
    if (!openConfiguration())
        return kExitRefused;
    recoverRecordings();
    showLogin();
    startHeartbeat();
    return runWindows();
}

bool StationApp::loadMainWindow()
{
    m_mainForm = std::make_unique<MainForm>();
    QString error;
    if (m_mainForm->loadViewers(&error))
        return true;
    OperatorNotice::error(QStringLiteral("The camera viewers cannot be created: %1").arg(error));
    return false;
}

void StationApp::recoverRecordings()
{
    tavlin::VistrelLoader loader;
    if (tavlin::IRecordingRecovery *recovery = loader.recovery())
        CameraNS::recoverRecordings(*recovery);
}

void StationApp::showLogin()
{
    m_schedule = std::make_unique<ScheduleTimer>();
    m_schedule->start();
    m_reconnect = std::make_unique<ReconnectTimer>();
    m_lostWatch = std::make_unique<CameraLostWatch>();
    m_storage = std::make_unique<StorageManager>();
    m_authForm = std::make_unique<AuthForm>();
    QObject::connect(m_authForm.get(), &AuthForm::abandoned, qApp, &QApplication::quit,
                     Qt::QueuedConnection);
    Authority::setLoginSucceededHandler([this] { onLogin(); });
    m_authForm->show();
}

void StationApp::onLogin()
{
    m_authForm->closeAfterLogin();
    m_mainForm->showForm();
    CameraNS::connectAll();
    m_reconnect->start();
    m_lostWatch->start();
    m_storage->start();
}

void StationApp::startHeartbeat()
{
    m_heartbeat = HeartbeatLog::fromEnvironment();
    if (m_heartbeat)
        m_heartbeat->start();
}

bool StationApp::claimInstance()
{
    if (!m_instance.becomePrimary()) {
        // Ending without a word would look like a station that failed to start; the other one
        // may be hung and never come to the front.
        LangStrNS::setLangFile(AppPaths::langFile());
        OperatorNotice::error(messageOr(LangMessage::kInstanceRunning,
                                        "Another station is already running for this user and "
                                        "has been asked to come to the front. This start ends "
                                        "now."));
        return false;
    }
    QObject::connect(&m_instance, &SingleInstance::activationRequested, qApp, raiseStation);
    return true;
}

bool StationApp::openConfiguration()
{
    AppConfigNS::RecordHooks hooks;
    LayoutNS::addStoreHooks(hooks);
    CameraDAO::addStoreHooks(hooks);
    AppConfigNS::setRecordHooks(std::move(hooks));
    if (AppConfigNS::initialize())
        return true;
    if (AppConfigNS::startRefusal() != AppConfigNS::StartRefusal::None) {
        reportRefusal();
        return false;
    }
    OperatorNotice::error(LangMessage::kConfigurationNotLoaded);
    return true;
}

void StationApp::reportRefusal()
{
    // The language file may be set only by a start that went on.
    LangStrNS::setLangFile(AppPaths::langFile());
    switch (AppConfigNS::startRefusal()) {
    case AppConfigNS::StartRefusal::ConfigUnreadable:
        OperatorNotice::error(
            messageOr(LangMessage::kConfigUnreadable,
                      "The configuration file %1 cannot be read: its key file %2 is missing, "
                      "damaged or belongs to another installation, or the file itself is "
                      "damaged. Restore the key file from your backup, or move %1 away to start "
                      "afresh with a new configuration. The station ends now.")
                .arg(QDir::toNativeSeparators(AppPaths::configFile()),
                     QDir::toNativeSeparators(AppPaths::storeKeyFile())));
        break;
    case AppConfigNS::StartRefusal::StationRunning:
        OperatorNotice::error(messageOr(LangMessage::kStationRunning,
                                        "Another station is already running with the data "
                                        "folder %1. The station ends now.")
                                  .arg(QDir::toNativeSeparators(AppPaths::dataFolder())));
        break;
    case AppConfigNS::StartRefusal::None:
        break;
    }
}

int StationApp::runWindows()
{
    // Between the login window closing and the main window showing no window is up: the
    // station ends when the main window closes, or the login window is closed without a login.
    QApplication::setQuitOnLastWindowClosed(false);
    m_mainForm->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(m_mainForm.get(), &MainForm::closed, qApp, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&m_stopSignals, &StopSignals::stopRequested, qApp, [this] { closeForStop(); });
    m_stopSignals.install();
    const int result = QApplication::exec();
    m_reconnect->stop();
    m_lostWatch->stop();
    m_storage->stop();
    m_schedule->stop();
    return result;
}

void StationApp::closeForStop()
{
    // Windows that wait for an answer are closed first where they allow it, so that their
    // callers go on without one; the lock window does not allow it and stays until the end.
    constexpr int kMostNestedWindows = 8;
    for (int i = 0; i < kMostNestedWindows; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            break;
        modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Once the closed windows' own event loops have returned where they can.
    QTimer::singleShot(0, m_mainForm.get(), [this] { m_mainForm->close(); });
}
