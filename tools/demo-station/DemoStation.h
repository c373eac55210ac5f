// SPDX-License-Identifier: MIT
#pragma once

#include "StationApp.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class MainForm;
class QWidget;

// A whole station in a folder of its own, configured for cameras on 127.0.0.1 at the given
// ports: the built program's language file and skin, and a configuration written afresh. The
// station keeps its data beside its program, so the folder becomes the program folder; nothing
// of a real configuration is read or touched.
class DemoStation
{
public:
    // A camera of another kind than the design's (its CameraKind 1 MJPEG over HTTP, 2 RTSP) at
    // its stream address; the port is then unused.
    struct Stream {
        int kind = 0;
        QString address;
    };
    struct Setup {
        std::vector<int> ports;
        std::vector<Stream> streams; // by camera, as far as it goes; beyond: the design's cameras
        int layout = 4;
        bool motionDetection = false;
        int maxEvents = 100;
    };

    explicit DemoStation(const Setup &setup);
    ~DemoStation();
    DemoStation(const DemoStation &) = delete;
    DemoStation &operator=(const DemoStation &) = delete;

    // False when the folder could not be made; there is no station then, and station() and
    // mainForm() must not be called.
    bool isValid() const { return m_valid; }
    QString folder() const { return m_folder.path(); }
    StationApp &station() { return *m_station; }
    MainForm *mainForm() const { return m_station->mainForm(); }

    // Types the account into the login window and presses its button, as a person would, and
    // lets the station run until the login window has answered (the password is checked on a
    // worker). False when no login window is up.
    bool logIn(const QString &loginId, const QString &password);

    // A left click in the middle of a widget (the skin's picture buttons act on the press).
    static void click(QWidget *widget);

private:
    bool writeFolder(const Setup &setup);

    QTemporaryDir m_folder;
    bool m_valid = false;
    std::unique_ptr<StationApp> m_station;
};
