// SPDX-License-Identifier: MIT
#pragma once

#include "SpawnedProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>

// The test RTSP camera (sim/rtsp/varnex-rtsp-sim.py, GStreamer's RTSP server) in a process of
// its own on 127.0.0.1: "/stream1" H.264 with AAC sound, "/stream2" H.265 (when the encoder is
// installed), "/video" H.264 alone. Pictures: the shared photo-like sequence when it is beside
// the checkout, else the repository's test photo with a running clock.
class RtspTestServer
{
public:
    static constexpr char kPython[] = "/usr/bin/python3";

    // Empty when the server can run here; otherwise why not (the test then skips).
    static std::string Missing()
    {
        static const std::string why = [] {
            SpawnedProcess probe;
            if (!probe.start(kPython, {"-c", "import gi; gi.require_version('GstRtspServer', "
                                             "'1.0'); from gi.repository import GstRtspServer"}) ||
                !probe.finish(20000) || !probe.exitedWith(0))
                return std::string("GStreamer's RTSP server for python3 is not installed "
                                   "(scripts/setup.sh installs it)");
            return std::string();
        }();
        return why;
    }

    ~RtspTestServer() { stop(); }

    // Starts on `port` (0: any free one) and waits until it listens.
    bool start(int port = 0, const QStringList &extra = {})
    {
        stop();
        QStringList args{RTSP_SIM_SCRIPT, "--port", QString::number(port)};
        if (const QString pictures = picturesFolder(); !pictures.isEmpty())
            args << "--pictures" << pictures;
        args << extra;
        if (!m_process.start(kPython, args))
            return false;
        const std::string ready = m_process.line(20000);
        if (ready.rfind("READY ", 0) != 0)
            return false;
        m_port = std::stoi(ready.substr(6));
        return m_port > 0;
    }
    void stop() { m_process.kill(); }
    int port() const { return m_port; }
    pid_t pid() const { return m_process.pid(); }
    std::string url(const std::string &path, const std::string &userPart = {}) const
    {
        return "rtsp://" + (userPart.empty() ? std::string() : userPart + "@") +
               "127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    static QString picturesFolder()
    {
        if (const QString env = qEnvironmentVariable("PICTURES"); !env.isEmpty())
            return env;
        QDir up(QStringLiteral(VARNEX_SOURCE_DIR));
        do {
            const QString candidate = up.filePath(QStringLiteral("shared/pictures/seq640"));
            if (QFileInfo::exists(candidate + "/f001.jpg"))
                return candidate;
        } while (up.cdUp());
        return {};
    }

    SpawnedProcess m_process;
    int m_port = 0;
};
