// SPDX-License-Identifier: MIT
// station_stop_child FOLDER [--lock]: a whole station run in FOLDER (its program folder), as the
// program runs it, for the tests that stop a station from outside. It logs in as admin/admin as
// soon as the login window is up, locks the station with --lock, prints "ready" once the main
// window shows and then runs until something ends it. Its exit code is the station's.

#include "AppPaths.h"
#include "AuthForm.h"
#include "MainForm.h"
#include "StationApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    // As a login session starts a program, whatever started the test.
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, SIG_DFL);
    QApplication app(argc, argv);
    if (argc < 2)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool lock = argc > 2 && qstrcmp(argv[2], "--lock") == 0;
    AppPaths::setProgramFolder(folder);
    StationApp station(folder + QStringLiteral("/station.socket"));

    QTimer steps;
    steps.setInterval(50);
    QObject::connect(&steps, &QTimer::timeout, &app, [&] {
        if (AuthForm *login = station.authForm(); login != nullptr && login->isVisible()) {
            login->loginIdField()->setText(QStringLiteral("admin"));
            login->passwordField()->setText(QStringLiteral("admin"));
            login->loginButton()->click();
            return;
        }
        MainForm *main = station.mainForm();
        if (main == nullptr || !main->isVisible())
            return;
        steps.stop();
        std::puts("ready");
        std::fflush(stdout);
        if (lock)
            main->lockUI(); // runs the lock window's own event loop until the end
    });
    steps.start();
    return station.run();
}
