// SPDX-License-Identifier: MIT
#include "StationApp.h"

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "CameraDAO.h"
#include "LangStrNS.h"
#include "LayoutNS.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace
{

constexpr int kExitRefused = 1;

constexpr qint16 kMsgConfigUnreadable = 100;
constexpr qint16 kMsgStationRunning = 101;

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

StationApp::StationApp() : m_instance(SingleInstance::defaultServerName()) {}

StationApp::~StationApp()
{
    AppConfigNS::terminate();
}

int StationApp::run()
{
    if (!claimInstance())
        return 0;
    if (!openConfiguration())
        return kExitRefused;
    return runWindows();
}

bool StationApp::claimInstance()
{
    if (!m_instance.becomePrimary())
        return false; // the running station has been brought to the front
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
    OperatorNotice::error(6);
    return true;
}

void StationApp::reportRefusal()
{
    // The language file may be set only by a start that went on.
    LangStrNS::setLangFile(AppPaths::langFile());
    switch (AppConfigNS::startRefusal()) {
    case AppConfigNS::StartRefusal::ConfigUnreadable:
        OperatorNotice::error(
            messageOr(kMsgConfigUnreadable,
                      "The configuration file %1 cannot be read: its key file %2 is missing, "
                      "damaged or belongs to another installation, or the file itself is "
                      "damaged. Restore the key file from your backup, or move %1 away to start "
                      "afresh with a new configuration. The station ends now.")
                .arg(QDir::toNativeSeparators(AppPaths::configFile()),
                     QDir::toNativeSeparators(AppPaths::storeKeyFile())));
        break;
    case AppConfigNS::StartRefusal::StationRunning:
        OperatorNotice::error(messageOr(kMsgStationRunning,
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
    // The login window and the main window take over from here once they are part of the build;
    // until then the station stops after loading its configuration.
    return QApplication::topLevelWidgets().isEmpty() ? 0 : QApplication::exec();
}
