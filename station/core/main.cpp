// SPDX-License-Identifier: MIT
#include "AppConfigNS.h"
#include "SingleInstance.h"
#include "StationMessage.h"

#include <QApplication>
#include <QWidget>

namespace
{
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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));

    SingleInstance instance(SingleInstance::defaultServerName());
    if (!instance.becomePrimary())
        return 0; // the running station has been brought to the front
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, raiseStation);

    if (!AppConfigNS::initialize())
        StationMessage::showError(nullptr, 6);

    // The login window and the main window take over from here once they are part of the build;
    // until then the station stops after loading its configuration.
    const int result = QApplication::topLevelWidgets().isEmpty() ? 0 : QApplication::exec();
    AppConfigNS::terminate();
    return result;
}
