// SPDX-License-Identifier: MIT
#include "SimCamera.h"

#include "AudioSource.h"
#include "CameraCommands.h"
#include "FrameRenderer.h"
#include "HttpExchange.h"
#include "StatusBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxsim
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequestHead = 8192;
constexpr int kRequestTimeoutMs = 5000;
constexpr size_t kMaxRecords = 512;
constexpr size_t kMaxCountedPaths = 1024;
constexpr int kMaxConnections = 256; // a thread each; more are refused at once
constexpr std::string_view kBoundary = "--myboundary";

// The camera's settings and what it reports, guarded together so a status block is always a
// consistent snapshot.
struct Shared {
    CameraConfig config;
    Clock::time_point lastPeriodicMotion = Clock::now();
};

enum class Role { None, User, Administrator };

struct Identity {
    Role role = Role::None;
    std::string user;
};

// What one picture of the stream looks like; pictures are shared while this is unchanged.
struct PictureKey {
    uint64_t sequence = ~0ULL;
    int width = 0;
    int height = 0;
    bool grey = false;
    int quality = 0;
    bool operator==(const PictureKey &) const = default;
};

bool versionAtLeast506(const std::string &version)
{
    // Byte-wise text comparison, a prefix comparing smaller, as the control compares it.
    return std::string_view(version) >= std::string_view("506");
}

} // namespace

class SimCamera::Impl
{
public:
    explicit Impl(CameraConfig config) { m_shared.config = std::move(config); }
    ~Impl() { stop(); }

    bool start(uint16_t port);
    void stop();

    // Everything below is reached by the public interface and the connection threads.
    template <typename F> void mutate(F &&change)
    {
        std::lock_guard lock(m_mutex);
        change(m_shared.config);
        m_changed.notify_all();
    }
    template <typename F> auto read(F &&reader) const
    {
        std::lock_guard lock(m_mutex);
        return reader(m_shared.config);
    }
    void bumpSettings(CameraState &state) { state.counterA = (state.counterA + 1) % 1000000; }
    static void countMotion(CameraState &state)
    {
        if (state.motionDetection)
            state.motionCounter = (state.motionCounter + 1) % 1000000;
    }
    CameraState snapshot();
    SimCamera::Size pictureSize(const CameraConfig &config, int index) const;

    bool waitFor(int timeoutMs, const std::function<bool()> &condition) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Shared m_shared;
    std::map<std::string, int, std::less<>> m_requestCounts;
    int m_totalRequests = 0;
    std::deque<RequestRecord> m_records;
    uint64_t m_pictures = 0;
    uint64_t m_audioBlocks = 0;
    int m_connections = 0;
    std::atomic<uint16_t> m_port{0};
    std::atomic<bool> m_running{false};

private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        bool done = false;
    };

    void acceptLoop();
    void serve(Connection *connection);
    void closeConnection(Connection *connection);
    void reapFinished();

    // Socket helpers; each ends early when stop() wakes them.
    bool readRequestHead(int fd, std::string &head);
    bool sendAll(int fd, std::string_view bytes);
    enum class Wait { Timeout, ClientGone, Stopped };
    Wait waitOn(int fd, int timeoutMs);

    Identity identify(const HttpExchange::Request &request);
    void record(const HttpExchange::Request &request, const Identity &identity, int status);
    void answer(int fd, const HttpExchange::Request &request, const Identity &identity);
    void reply(int fd, int status, const std::string &body);
    void audio(int fd, bool adpcm);
    void stallAnswer(int fd, const std::string &path, bool headersFirst);
    void stream(int fd, const Identity &identity);
    // Adds the next picture part to `out`; false when a fault ended the stream instead.
    bool appendPicture(int fd, std::string &out, const Faults &faults, uint64_t sent, int rate);
    std::shared_ptr<const std::vector<uint8_t>> picture(uint64_t sequence);
    std::string versionAnswer();
    std::string capabilityAnswer();

    std::mutex m_lifeMutex; // start/stop
    std::mutex m_connMutex; // m_connectionList and each connection's fd
    std::list<Connection> m_connectionList;
    std::thread m_acceptor;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    Clock::time_point m_startTime;

    std::mutex m_pictureMutex;
    FrameRenderer m_renderer;
    PictureKey m_pictureKey;
    std::shared_ptr<const std::vector<uint8_t>> m_picture;
};

bool SimCamera::Impl::start(uint16_t port)
{
    std::lock_guard life(m_lifeMutex);
    if (m_running)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_startTime = Clock::now();
    m_running = true;
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void SimCamera::Impl::stop()
{
    std::lock_guard life(m_lifeMutex);
    if (!m_running)
        return;
    // One write leaves the eventfd readable for good: every poll of every thread wakes.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    m_acceptor.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    {
        // A thread blocked in send() to a client that stopped reading wakes only this way.
        std::lock_guard lock(m_connMutex);
        for (Connection &connection : m_connectionList) {
            if (connection.fd >= 0)
                ::shutdown(connection.fd, SHUT_RDWR);
        }
    }
    for (Connection &connection : m_connectionList)
        connection.thread.join();
    m_connectionList.clear();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    m_running = false;
}

void SimCamera::Impl::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (fds[1].revents != 0)
            return;
        reapFinished();
        if (ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            if (m_connections >= kMaxConnections) {
                ::close(fd);
                continue;
            }
            ++m_connections;
            m_changed.notify_all();
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(m_connMutex);
        Connection &connection = m_connectionList.emplace_back();
        connection.fd = fd;
        connection.thread = std::thread([this, c = &connection] { serve(c); });
    }
}

void SimCamera::Impl::reapFinished()
{
    std::list<Connection> finished;
    {
        std::lock_guard lock(m_connMutex);
        for (auto it = m_connectionList.begin(); it != m_connectionList.end();) {
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), m_connectionList, it);
            it = next;
        }
    }
    for (Connection &connection : finished)
        connection.thread.join();
}

void SimCamera::Impl::closeConnection(Connection *connection)
{
    {
        std::lock_guard lock(m_connMutex);
        ::close(connection->fd);
        connection->fd = -1;
        connection->done = true;
    }
    std::lock_guard lock(m_mutex);
    --m_connections;
    m_changed.notify_all();
}

SimCamera::Impl::Wait SimCamera::Impl::waitOn(int fd, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready =
            ::poll(fds, 2, timeoutMs < 0 ? -1 : static_cast<int>(std::max<long long>(left, 0)));
        if (fds[1].revents != 0)
            return Wait::Stopped;
        if (ready > 0 && fds[0].revents != 0) {
            // Whatever a client sends after its request is not looked at; only its leaving is.
            char scratch[512];
            const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return Wait::ClientGone;
            continue;
        }
        if (timeoutMs >= 0 && Clock::now() >= deadline)
            return Wait::Timeout;
    }
}

bool SimCamera::Impl::readRequestHead(int fd, std::string &head)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestHead)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) <= 0 || fds[1].revents != 0)
            return false;
        char buffer[1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            head.append(buffer, static_cast<size_t>(got));
    }
    return head.find("\r\n\r\n") + 4 <= kMaxRequestHead;
}

bool SimCamera::Impl::sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void SimCamera::Impl::serve(Connection *connection)
{
    const int fd = connection->fd;
    std::string head;
    if (readRequestHead(fd, head)) {
        if (auto request = HttpExchange::parseRequest(head)) {
            answer(fd, *request, identify(*request));
        } else {
            sendAll(fd, HttpExchange::responseHead(400, "text/plain", 0));
        }
    }
    ::shutdown(fd, SHUT_WR);
    closeConnection(connection);
}

Identity SimCamera::Impl::identify(const HttpExchange::Request &request)
{
    std::lock_guard lock(m_mutex);
    const CameraConfig &config = m_shared.config;
    if (request.authorization.empty())
        return config.requireAuth ? Identity{} : Identity{Role::User, ""};
    const auto credentials = HttpExchange::decodeBasic(request.authorization);
    if (!credentials)
        return {};
    const auto &[user, password] = *credentials;
    if (user == config.admin.name && password == config.admin.password)
        return {Role::Administrator, user};
    for (const SimUser &account : config.users) {
        if (user == account.name && password == account.password)
            return {Role::User, user};
    }
    return {};
}

void SimCamera::Impl::record(const HttpExchange::Request &request, const Identity &identity,
                             int status)
{
    RequestRecord entry;
    entry.requestLine = request.requestLine;
    entry.path = request.path;
    entry.query = request.query;
    entry.httpVersion = request.version;
    entry.authorization = request.authorization;
    if (const auto credentials = HttpExchange::decodeBasic(request.authorization))
        entry.user = credentials->first;
    else
        entry.user = identity.user;
    entry.userAgent = request.userAgent;
    entry.status = status;
    std::lock_guard lock(m_mutex);
    if (m_requestCounts.size() < kMaxCountedPaths || m_requestCounts.count(request.path))
        ++m_requestCounts[request.path];
    ++m_totalRequests;
    m_records.push_back(std::move(entry));
    if (m_records.size() > kMaxRecords)
        m_records.pop_front();
    m_changed.notify_all();
}

std::string SimCamera::Impl::versionAnswer()
{
    std::lock_guard lock(m_mutex);
    const CameraConfig &config = m_shared.config;
    if (!config.versionText.empty())
        return config.versionText;
    return "CamVer = " + config.version + "\n";
}

std::string SimCamera::Impl::capabilityAnswer()
{
    std::lock_guard lock(m_mutex);
    const CameraConfig &config = m_shared.config;
    if (!config.capabilityText.empty())
        return config.capabilityText;
    std::string text = "Resolution = " + std::to_string(config.resolutionMask & 0xFF) + "\n";
    if (config.qualityLine)
        text += "Quality = " + std::to_string(config.qualityMask & 0x1F) + "\n";
    return text;
}

void SimCamera::Impl::answer(int fd, const HttpExchange::Request &request, const Identity &identity)
{
    const Faults faults = read([](const CameraConfig &c) { return c.faults; });
    const bool stalls = faults.stall != StallPoint::None &&
                        (faults.stallPath.empty() || faults.stallPath == request.path);
    if (stalls && faults.stall == StallPoint::BeforeHeaders) {
        record(request, identity, 0);
        stallAnswer(fd, request.path, false);
        return;
    }
    if (faults.delayMs > 0 && (faults.delayPath.empty() || faults.delayPath == request.path) &&
        waitOn(fd, faults.delayMs) != Wait::Timeout)
        return;
    if (identity.role == Role::None || faults.rejectCredentials) {
        record(request, identity, 401);
        reply(fd, 401, "<html><body>401 Unauthorized</body></html>");
        return;
    }
    if (faults.httpStatus != 0 &&
        (faults.httpStatusPath.empty() || faults.httpStatusPath == request.path)) {
        record(request, identity, faults.httpStatus);
        reply(fd, faults.httpStatus, std::to_string(faults.httpStatus) + "\n");
        return;
    }
    if (stalls) {
        record(request, identity, 200);
        stallAnswer(fd, request.path, true);
        return;
    }

    const bool administrator = identity.role == Role::Administrator;
    if (request.path == "/GetData.cgi") {
        record(request, identity, 200);
        stream(fd, identity);
        return;
    }
    if (request.path == "/GetAudioData.cgi") {
        const bool adpcm = request.query == "Format=Adpcm";
        if (!adpcm && request.query != "Format=Pcm") {
            record(request, identity, 400);
            reply(fd, 400, "400 Bad Request\n");
            return;
        }
        record(request, identity, 200);
        audio(fd, adpcm);
        return;
    }
    int status = 200;
    std::string body;
    if (request.path == "/GetStatus.cgi") {
        body = StatusBlock::build(snapshot(), administrator);
    } else if (request.path == "/GetMyself.cgi") {
        body = administrator ? read([](const CameraConfig &c) { return c.adminLoginAnswer; })
                             : identity.user;
    } else if (request.path == "/GetVer.cgi") {
        body = versionAnswer();
    } else if (request.path == "/GetCapability.cgi") {
        body = capabilityAnswer();
    } else if (request.path == "/TriggerMotion.cgi" && administrator) {
        // Lets a person drive motion alarms of the demo cameras from outside.
        mutate([](CameraConfig &c) { countMotion(c.state); });
        body = "OK\n";
    } else {
        std::optional<CameraCommands::Result> result;
        mutate([&](CameraConfig &c) {
            // A test's answer for the path wins, so it can pin what a command answers.
            const auto canned = c.answers.find(request.path);
            if (canned != c.answers.end())
                result = CameraCommands::Result{200, canned->second};
            else
                result = CameraCommands::run(request.path, request.query, c,
                                             {administrator, identity.user});
        });
        status = result ? result->status : 404;
        body = result ? result->body : "404 Not Found\n";
    }
    record(request, identity, status);
    reply(fd, status, body);
}

void SimCamera::Impl::reply(int fd, int status, const std::string &body)
{
    // Every 401 names the scheme, so a client knows to send Basic credentials.
    const char *challenge = status == 401 ? "WWW-Authenticate: Basic realm=\"camera\"\r\n" : "";
    sendAll(fd, HttpExchange::responseHead(status, status == 401 ? "text/html" : "text/plain",
                                           static_cast<long long>(body.size()), challenge) +
                    body);
}

void SimCamera::Impl::audio(int fd, bool adpcm)
{
    if (!sendAll(fd, HttpExchange::responseHead(200, "application/octet-stream", -1,
                                                "Pragma: no-cache\r\n")))
        return;
    AudioSource source;
    const auto blockTime = std::chrono::microseconds(1000000 * AudioSource::kSamplesPerBlock /
                                                     AudioSource::kSampleRate);
    auto next = Clock::now();
    // The answer runs at the sound's own pace while the camera's audio is on; switching it
    // off ends the answer, as the camera does.
    while (read([](const CameraConfig &c) { return c.state.serverAudio == 1; })) {
        const std::vector<uint8_t> block = adpcm ? source.nextAdpcmBlock() : source.nextPcmBlock();
        if (!sendAll(fd,
                     std::string_view(reinterpret_cast<const char *>(block.data()), block.size())))
            return;
        {
            std::lock_guard lock(m_mutex);
            m_audioBlocks++;
            m_changed.notify_all();
        }
        next += blockTime;
        const auto now = Clock::now();
        if (next < now - std::chrono::seconds(1))
            next = now; // a reader that fell far behind is not flooded to catch up
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        if (waitOn(fd, static_cast<int>(std::max<long long>(waitMs, 0))) != Wait::Timeout)
            return;
    }
}

void SimCamera::Impl::stallAnswer(int fd, const std::string &path, bool headersFirst)
{
    if (headersFirst) {
        const std::string head =
            path == "/GetData.cgi"
                ? HttpExchange::responseHead(
                      200, "multipart/x-mixed-replace;boundary=" + std::string(kBoundary.substr(2)),
                      -1)
                : HttpExchange::responseHead(200, "text/plain", 100);
        if (!sendAll(fd, head))
            return;
    }
    waitOn(fd, -1);
}

CameraState SimCamera::Impl::snapshot()
{
    std::lock_guard lock(m_mutex);
    CameraConfig &config = m_shared.config;
    if (config.motionPeriodMs > 0) {
        const auto now = Clock::now();
        if (now - m_shared.lastPeriodicMotion >= std::chrono::milliseconds(config.motionPeriodMs)) {
            m_shared.lastPeriodicMotion = now;
            countMotion(config.state);
        }
    }
    return config.state;
}

SimCamera::Size SimCamera::Impl::pictureSize(const CameraConfig &config, int index) const
{
    switch (index) {
    case 0:
        return {176, 144};
    case 1:
        return {352, 288};
    case 2:
        return {320, 240};
    case 3:
        return {640, 480};
    case 4:
        return {128, 96};
    case 5:
        return {160, 120};
    case 6:
        if (config.index6Width > 0 && config.index6Height > 0)
            return {config.index6Width, config.index6Height};
        return versionAtLeast506(config.version) ? Size{704, 576} : Size{1280, 960};
    case 7:
        return {1280, 1024};
    default:
        return {};
    }
}

std::shared_ptr<const std::vector<uint8_t>> SimCamera::Impl::picture(uint64_t sequence)
{
    PictureKey key;
    std::string caption;
    {
        std::lock_guard lock(m_mutex);
        const CameraConfig &config = m_shared.config;
        Size size = config.faults.outOfTableSize ? Size{800, 600}
                                                 : pictureSize(config, config.state.resolution);
        if (size.width == 0)
            size = {640, 480};
        key = {sequence, size.width, size.height, config.grey, config.jpegQuality};
        caption = config.name;
    }
    // Every client of this camera shares the picture of a tick, so it is encoded only once.
    std::lock_guard lock(m_pictureMutex);
    if (!m_picture || !(key == m_pictureKey)) {
        FrameRenderer::Picture wanted;
        wanted.width = key.width;
        wanted.height = key.height;
        wanted.grey = key.grey;
        wanted.jpegQuality = key.quality;
        wanted.sequence = sequence;
        wanted.caption = caption;
        m_picture = std::make_shared<const std::vector<uint8_t>>(m_renderer.render(wanted));
        m_pictureKey = key;
    }
    return m_picture;
}

void SimCamera::Impl::stream(int fd, const Identity &identity)
{
    const std::string boundary = std::string(kBoundary);
    if (!sendAll(fd, HttpExchange::responseHead(
                         200, "multipart/x-mixed-replace;boundary=" + boundary.substr(2), -1,
                         "Pragma: no-cache\r\n")))
        return;
    const bool administrator = identity.role == Role::Administrator;
    uint64_t sent = 0;
    auto next = Clock::now();
    for (uint64_t index = 0;; ++index) {
        const auto [faults, rate] =
            read([](const CameraConfig &c) { return std::make_pair(c.faults, c.frameRate); });
        const CameraState state = snapshot();
        if (faults.closeAfterPictures >= 0 &&
            sent >= static_cast<uint64_t>(faults.closeAfterPictures))
            return;

        std::string out;
        if (faults.statusEvery > 0 && index % static_cast<uint64_t>(faults.statusEvery) == 0) {
            out += boundary + "\r\n" + std::string(StatusBlock::kMarker) +
                   StatusBlock::build(state, administrator) + "\r\n";
        }
        // A closed camera still reports its state, but sends no pictures.
        if (state.open && !appendPicture(fd, out, faults, sent, rate))
            return;
        if (!out.empty() && !sendAll(fd, out))
            return;
        if (state.open) {
            ++sent;
            std::lock_guard lock(m_mutex);
            ++m_pictures;
            m_changed.notify_all();
        }

        next += std::chrono::microseconds(1000000 / std::max(rate, 1));
        const auto now = Clock::now();
        if (next < now)
            next = now; // a slow client gets fewer pictures, not a burst
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        if (waitOn(fd, static_cast<int>(waitMs)) != Wait::Timeout)
            return;
    }
}

bool SimCamera::Impl::appendPicture(int fd, std::string &out, const Faults &faults, uint64_t sent,
                                    int rate)
{
    const auto interval = std::chrono::microseconds(1000000 / std::max(rate, 1));
    const uint64_t sequence = static_cast<uint64_t>((Clock::now() - m_startTime) / interval);
    const auto jpeg = picture(sequence);
    const std::string_view bytes(reinterpret_cast<const char *>(jpeg->data()), jpeg->size());
    out += std::string(kBoundary) +
           "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(bytes.size()) +
           "\r\n\r\n";
    if (faults.endlessPicture) {
        // The end-of-image marker never comes: the start of the picture, then filler.
        if (!sendAll(fd, out) || !sendAll(fd, bytes.substr(0, bytes.size() / 2)))
            return false;
        const std::string filler(16384, '\x55');
        while (waitOn(fd, 0) == Wait::Timeout && sendAll(fd, filler)) {
        }
        return false;
    }
    if (faults.dropMidPictureAfter >= 0 &&
        sent >= static_cast<uint64_t>(faults.dropMidPictureAfter)) {
        if (sendAll(fd, out))
            sendAll(fd, bytes.substr(0, bytes.size() / 2));
        return false;
    }
    out += bytes;
    out += "\r\n";
    return true;
}

// --- SimCamera ---

SimCamera::SimCamera(CameraConfig config) : m_impl(std::make_shared<Impl>(std::move(config))) {}

SimCamera::~SimCamera()
{
    m_impl->stop();
}

bool SimCamera::start(uint16_t port)
{
    return m_impl->start(port);
}
void SimCamera::stop()
{
    m_impl->stop();
}
bool SimCamera::running() const
{
    return m_impl->m_running;
}
uint16_t SimCamera::port() const
{
    return m_impl->m_port;
}

std::string SimCamera::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

std::string SimCamera::url(const std::string &user, const std::string &password) const
{
    return "http://" + user + ":" + password + "@127.0.0.1:" + std::to_string(port());
}

std::string SimCamera::adminUrl() const
{
    const SimUser admin = m_impl->read([](const CameraConfig &c) { return c.admin; });
    return url(admin.name, admin.password);
}

CameraState SimCamera::state() const
{
    return m_impl->snapshot();
}

namespace
{
// A setter of one setting: stores it, and counts a settings change when the value differs.
template <typename T, typename Member>
void setSetting(SimCamera::Impl &impl, Member member, const T &value)
{
    impl.mutate([&](CameraConfig &c) {
        if (!(c.state.*member == value)) {
            c.state.*member = value;
            impl.bumpSettings(c.state);
        }
    });
}
} // namespace

void SimCamera::setOpen(bool open)
{
    setSetting(*m_impl, &CameraState::open, open);
}
void SimCamera::setResolution(int index)
{
    setSetting(*m_impl, &CameraState::resolution, index);
}
void SimCamera::setQuality(int index)
{
    setSetting(*m_impl, &CameraState::quality, index);
}
void SimCamera::setMotionDetection(bool enabled)
{
    setSetting(*m_impl, &CameraState::motionDetection, enabled);
}
void SimCamera::setUserCheck(int check)
{
    setSetting(*m_impl, &CameraState::userCheck, check);
}
void SimCamera::setFrequency(int frequency)
{
    setSetting(*m_impl, &CameraState::frequency, frequency);
}
void SimCamera::setServerAudio(int audio)
{
    setSetting(*m_impl, &CameraState::serverAudio, audio);
}
void SimCamera::setRotation(int rotation)
{
    setSetting(*m_impl, &CameraState::rotation, rotation);
}

void SimCamera::setImageValues(const ImageValues &values)
{
    m_impl->mutate([&](CameraConfig &c) {
        const ImageValues &old = c.state.image;
        if (old.brightness != values.brightness || old.contrast != values.contrast ||
            old.saturation != values.saturation || old.hue != values.hue ||
            old.sharpness != values.sharpness) {
            c.state.image = values;
            m_impl->bumpSettings(c.state);
        }
    });
}

void SimCamera::setExStatus(const std::string &text)
{
    m_impl->mutate([&](CameraConfig &c) { c.state.exStatus = text; });
}

void SimCamera::triggerMotion()
{
    m_impl->mutate([](CameraConfig &c) { Impl::countMotion(c.state); });
}

void SimCamera::bumpClock()
{
    m_impl->mutate(
        [](CameraConfig &c) { c.state.clockCounter = (c.state.clockCounter + 1) % 100; });
}

void SimCamera::bumpName()
{
    m_impl->mutate([](CameraConfig &c) { c.state.nameCounter = (c.state.nameCounter + 1) % 100; });
}

void SimCamera::setState(const CameraState &state)
{
    m_impl->mutate([&](CameraConfig &c) { c.state = state; });
}

void SimCamera::setFaults(const Faults &faults)
{
    m_impl->mutate([&](CameraConfig &c) { c.faults = faults; });
}

Faults SimCamera::faults() const
{
    return m_impl->read([](const CameraConfig &c) { return c.faults; });
}

void SimCamera::setFrameRate(int picturesPerSecond)
{
    m_impl->mutate([&](CameraConfig &c) { c.frameRate = std::clamp(picturesPerSecond, 1, 1000); });
}

void SimCamera::setMotionPeriodMs(int periodMs)
{
    m_impl->mutate([&](CameraConfig &c) { c.motionPeriodMs = periodMs; });
}

void SimCamera::setAdminLoginAnswer(const std::string &answer)
{
    m_impl->mutate([&](CameraConfig &c) { c.adminLoginAnswer = answer; });
}

void SimCamera::setVersion(const std::string &version)
{
    m_impl->mutate([&](CameraConfig &c) { c.version = version; });
}

void SimCamera::setCapabilityText(const std::string &text)
{
    m_impl->mutate([&](CameraConfig &c) { c.capabilityText = text; });
}

void SimCamera::setUsers(const SimUser &admin, const std::vector<SimUser> &users)
{
    m_impl->mutate([&](CameraConfig &c) {
        c.admin = admin;
        c.users = users;
    });
}

void SimCamera::setAnswer(const std::string &path, const std::string &text)
{
    m_impl->mutate([&](CameraConfig &c) { c.answers[path] = text; });
}

void SimCamera::setGrey(bool grey)
{
    m_impl->mutate([&](CameraConfig &c) { c.grey = grey; });
}

void SimCamera::setJpegQuality(int quality)
{
    m_impl->mutate([&](CameraConfig &c) { c.jpegQuality = quality; });
}

int SimCamera::requestCount(std::string_view path) const
{
    std::lock_guard lock(m_impl->m_mutex);
    if (path.empty())
        return m_impl->m_totalRequests;
    const auto it = m_impl->m_requestCounts.find(path);
    return it == m_impl->m_requestCounts.end() ? 0 : it->second;
}

std::string SimCamera::lastRequestLine() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_records.empty() ? std::string() : m_impl->m_records.back().requestLine;
}

std::vector<RequestRecord> SimCamera::requests() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return {m_impl->m_records.begin(), m_impl->m_records.end()};
}

uint64_t SimCamera::picturesSent() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_pictures;
}

uint64_t SimCamera::audioBlocksSent() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_audioBlocks;
}

int SimCamera::openConnections() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_connections;
}

bool SimCamera::waitForRequests(std::string_view path, int count, int timeoutMs) const
{
    const std::string key(path);
    return m_impl->waitFor(timeoutMs, [&] {
        if (key.empty())
            return m_impl->m_totalRequests >= count;
        const auto it = m_impl->m_requestCounts.find(key);
        return it != m_impl->m_requestCounts.end() && it->second >= count;
    });
}

bool SimCamera::waitForPictures(uint64_t count, int timeoutMs) const
{
    return m_impl->waitFor(timeoutMs, [&] { return m_impl->m_pictures >= count; });
}

bool SimCamera::waitForConnections(int count, int timeoutMs) const
{
    return m_impl->waitFor(timeoutMs, [&] { return m_impl->m_connections == count; });
}

SimCamera::Size SimCamera::pictureSize(int index) const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->pictureSize(m_impl->m_shared.config, index);
}

} // namespace vxsim
