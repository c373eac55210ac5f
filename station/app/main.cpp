// SPDX-License-Identifier: MIT
#include "StationApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    // The station is declared after app, so it is destroyed before the QApplication.
    StationApp station;
    return station.run();
}
