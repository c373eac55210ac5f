// SPDX-License-Identifier: MIT
#pragma once

#include "SimConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vxsim
{

// One request as the camera saw it.
struct RequestRecord {
    std::string requestLine;   // "GET /GetData.cgi?Status=1 HTTP/1.0"
    std::string path;          // "/GetData.cgi" (the query cut off)
    std::string query;         // "Status=1"
    std::string httpVersion;   // "HTTP/1.0"
    std::string authorization; // the Authorization header as sent, empty when absent
    std::string user;          // the user name decoded from Basic credentials
    std::string userAgent;
    int status = 0; // the status the camera answered (0: none, the answer stalled)
};

// A simulated network camera on a loopback port: HTTP/1.0 with Basic credentials, the status
// and log-in queries, version and capability texts, the push stream of status blocks and
// live-rendered JPEG pictures, the setting commands, the accounts, mail, PPPoE, modem, FTP and
// address commands with the camera's log (see CameraAccounts.h, NetworkServices.h), and the
// audio answer ("Format=Pcm" or "Format=Adpcm", paced at 8000 samples/s while the camera's
// audio is on).
//
// The push stream ("/GetData.cgi") answers "200 OK" with a multipart content type and no
// Content-Length, then per tick of the frame rate: "--myboundary\r\n", the 28-byte
// "Content-Type: text/plain\r\n\r\n", the status block and "\r\n" (see Faults::statusEvery),
// then "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: N\r\n\r\n", the picture
// and "\r\n". A closed camera sends the status parts only. "/TriggerMotion.cgi" (administrator)
// triggers motion from outside, for the demo cameras.
//
// Threads: one acceptor, one thread per connection. Every public member is thread-safe and may
// be called while the camera runs. stop() (also run by the destructor) closes the listener and
// every connection, ends stalled answers, and joins all threads before it returns.
class SimCamera
{
public:
    explicit SimCamera(CameraConfig config = {});
    ~SimCamera();
    SimCamera(const SimCamera &) = delete;
    SimCamera &operator=(const SimCamera &) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving. False when the port
    // cannot be bound or the camera already runs.
    bool start(uint16_t port = 0);
    void stop();
    bool running() const;
    uint16_t port() const;

    // "http://127.0.0.1:<port>", and the same with "user:password@" in front of the host.
    std::string baseUrl() const;
    std::string url(const std::string &user, const std::string &password) const;
    std::string adminUrl() const;

    // State. Each setter that changes a setting advances counter A, as the camera does.
    CameraState state() const;
    void setOpen(bool open);
    void setResolution(int index);
    void setQuality(int index);
    void setImageValues(const ImageValues &values);
    void setMotionDetection(bool enabled);
    void setUserCheck(int check);
    void setFrequency(int frequency);
    void setServerAudio(int audio);
    void setRotation(int rotation);
    void setExStatus(const std::string &text);
    void triggerMotion();                    // counts only while motion detection is enabled
    void bumpClock();                        // the camera clock was set
    void bumpName();                         // the camera name changed
    void setState(const CameraState &state); // replaces everything, counters included

    // Configuration that may change while running.
    void setFaults(const Faults &faults);
    Faults faults() const;
    void setFrameRate(int picturesPerSecond);
    void setMotionPeriodMs(int periodMs);
    void setAdminLoginAnswer(const std::string &answer);
    void setVersion(const std::string &version);
    void setCapabilityText(const std::string &text);
    void setUsers(const SimUser &admin, const std::vector<SimUser> &users);
    void setAnswer(const std::string &path, const std::string &text); // see CameraConfig::answers
    void setGrey(bool grey);
    void setJpegQuality(int quality);

    // Counters.
    int requestCount(std::string_view path) const; // path without query; "" counts all
    std::string lastRequestLine() const;
    std::vector<RequestRecord> requests() const; // the most recent requests, oldest first
    uint64_t picturesSent() const;
    uint64_t audioBlocksSent() const; // 16 ms blocks of "/GetAudioData.cgi"
    int openConnections() const;
    // Wait until the condition holds or the time runs out; true when it holds.
    bool waitForRequests(std::string_view path, int count, int timeoutMs) const;
    bool waitForPictures(uint64_t count, int timeoutMs) const;
    bool waitForConnections(int count, int timeoutMs) const;

    // The size of a resolution index as this camera renders it; {0, 0} outside the table.
    struct Size {
        int width = 0;
        int height = 0;
    };
    Size pictureSize(int index) const;

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace vxsim
