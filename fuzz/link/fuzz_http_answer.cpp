// SPDX-License-Identifier: MIT
// Any bytes as what a camera sends back, played by a scripted loopback socket to both HTTP
// clients: interim 1xx answers in any number, broken or lying lengths, bodies cut short, and
// pauses (byte FF then a length) that make the clients wait and resume. The request client never
// returns more than its body bound, the stream client never more than asked for, and both end.
#include "HttpOpen.h"
#include "HttpRequestClient.h"
#include "HttpResult.h"
#include "HttpStreamClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace
{

// Serves one script per accepted connection, forever (the process ends with the fuzzer).
class ScriptedCamera
{
public:
    ScriptedCamera()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listen, 8) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }

    void SetScript(std::string script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    std::string Url(const char *object) const
    {
        return "http://admin:pw@127.0.0.1:" + std::to_string(m_port) + object;
    }

private:
    void Serve()
    {
        for (;;) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ReadRequest(fd);
            std::string script;
            {
                std::lock_guard lock(m_mutex);
                script = m_script;
            }
            Play(fd, script);
            ::close(fd);
        }
    }

    static void ReadRequest(int fd)
    {
        std::string request;
        char buffer[1024];
        pollfd p{fd, POLLIN, 0};
        while (request.find("\r\n\r\n") == std::string::npos && ::poll(&p, 1, 1000) > 0) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
    }

    // Bytes go out as they stand; FF n pauses n % 16 ms (at most 48 ms in all).
    static void Play(int fd, const std::string &script)
    {
        int pausedMs = 0;
        size_t start = 0;
        for (size_t i = 0; i <= script.size(); ++i) {
            const bool pause = i + 1 < script.size() && static_cast<uint8_t>(script[i]) == 0xFF;
            if (i < script.size() && !pause)
                continue;
            if (i > start && ::send(fd, script.data() + start, i - start, MSG_NOSIGNAL) < 0)
                return;
            if (!pause)
                break;
            const int ms = static_cast<uint8_t>(script[i + 1]) % 16;
            if (pausedMs + ms <= 48) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                pausedMs += ms;
            }
            start = i + 2;
            ++i;
        }
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::string m_script;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScriptedCamera camera;
    if (size == 0)
        return 0;
    // The first byte picks the readers' chunk sizes.
    const int32_t chunk = (data[0] & 0x0F) * 7;
    const size_t streamRead = 1 + (data[0] >> 4) * 97;
    camera.SetScript(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));

    tavlin::HttpRequestClient request;
    request.SetReadChunkSize(chunk);
    std::vector<uint8_t> body;
    const int32_t result = request.Request(camera.Url("/GetStatus.cgi"), body, 2000);
    if (result == tavlin::Ok && body.size() > tavlin::kMaxBodyBytes)
        std::abort();

    tavlin::HttpStreamClient stream;
    if (stream.OpenStream(camera.Url("/GetData.cgi?Status=1")) == tavlin::Ok) {
        std::vector<uint8_t> buffer(streamRead);
        size_t total = 0;
        for (int reads = 0; reads < 10000; ++reads) {
            size_t got = 0;
            const bool ok = stream.Read(buffer.data(), buffer.size(), got);
            if (got > buffer.size())
                std::abort();
            total += got;
            if (!ok || got == 0)
                break;
        }
        if (total > size)
            std::abort();
    }
    return 0;
}
