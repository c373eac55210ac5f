// SPDX-License-Identifier: MIT
// The camera's life cycle (the listener, the acceptor, a thread per connection and the stop
// that ends them all), its shared state, and the public interface onto it. What a connection
// answers is RequestDispatcher's, the push stream PushStream's.
#include "SimCamera.h"

#include "ConnectionIo.h"
#include "HttpExchange.h"
#include "RequestDispatcher.h"
#include "SimCameraImpl.h"

#include <algorithm>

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

// Beyond this many request records, the oldest are dropped.
constexpr size_t kMaxRecords = 512;
// Once this many distinct paths are counted, a new path gets no count of its own, though known
// paths and the total still count.
constexpr size_t kMaxCountedPaths = 1024;
constexpr int kMaxConnections = 256; // a thread each; more are refused at once

} // namespace

bool SimCamera::Impl::start(uint16_t port)
{
    // m_lifeMutex serializes start and stop, so neither sees the other half done.
    std::lock_guard life(m_lifeMutex);
    if (m_running)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Allows a restart on the same fixed port while old connections of the previous run linger.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Bound to the loopback address only.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // getsockname reads back the port the system picked when port is 0.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    // On any failure, the listening socket is closed and none of the camera's state has changed.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_startTime = Clock::now();
    // The descriptors and m_running are set before the acceptor starts, since acceptLoop reads
    // them.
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
    // The acceptor is joined first, so no connection can join the list while the list is shut down
    // and joined below.
    m_acceptor.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    {
        // A thread blocked in send() to a client that stopped reading wakes only this way.
        std::lock_guard lock(m_connMutex);
        for (Connection &connection : m_connectionList) {
            // Finished connections already hold -1: closeConnection closes and marks them under
            // this same m_connMutex, so shutdown never meets a closed or reused descriptor.
            if (connection.fd >= 0)
                ::shutdown(connection.fd, SHUT_RDWR);
        }
    }
    // Joined without m_connMutex held, because each thread's closeConnection takes it.
    for (Connection &connection : m_connectionList)
        connection.thread.join();
    m_connectionList.clear();
    ::close(m_wakeFd);
    // The eventfd is closed only after every thread that polls it has been joined.
    m_wakeFd = -1;
    m_running = false;
}

void SimCamera::Impl::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // The one-second timeout means finished connections are reaped at least once a second,
        // even when nobody connects.
        const int ready = ::poll(fds, 2, 1000);
        // Stop is checked before anything else, so no pending connection is accepted once stop has
        // begun.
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
            // Above the limit, the client is closed at once without an answer.
            if (m_connections >= kMaxConnections) {
                ::close(fd);
                continue;
            }
            ++m_connections;
            // Wakes waitForConnections and the other waiters.
            m_changed.notify_all();
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(m_connMutex);
        // A std::list node never moves, so the pointer given to the thread stays valid until the
        // node is removed after a join. The thread starts with m_connMutex held, so its
        // closeConnection cannot run before the node is complete.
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
        // Finished nodes are spliced out under the lock, which keeps their addresses, and joined
        // outside it. A thread that has just set done may still be in closeConnection. The spliced
        // nodes are destroyed when finished goes out of scope.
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

// Closing and setting done happen together under m_connMutex, the lock stop takes to shut
// connections down. The open count is lowered afterwards under m_mutex, and its waiters are woken.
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

void SimCamera::Impl::serve(Connection *connection)
{
    // The descriptor is copied because closeConnection later sets connection->fd to -1.
    const int fd = connection->fd;
    ConnectionIo io(fd, m_wakeFd);
    std::string head;
    if (io.readRequestHead(head)) {
        // An unparsable head gets a 400 with an empty body; a head that could not be read gets no
        // answer at all.
        if (auto request = HttpExchange::parseRequest(head)) {
            RequestDispatcher(*this, io).dispatch(*request);
        } else {
            io.sendAll(HttpExchange::responseHead(400, "text/plain", 0));
        }
    }
    ::shutdown(fd, SHUT_WR);
    closeConnection(connection);
}

void SimCamera::Impl::record(RequestRecord entry)
{
    std::lock_guard lock(m_mutex);
    // count(entry.path) lets an already counted path go on counting after the cap is reached.
    if (m_requestCounts.size() < kMaxCountedPaths || m_requestCounts.count(entry.path))
        ++m_requestCounts[entry.path];
    ++m_totalRequests;
    m_records.push_back(std::move(entry));
    // m_records keeps the last kMaxRecords requests, dropping the oldest first.
    if (m_records.size() > kMaxRecords)
        m_records.pop_front();
    m_changed.notify_all();
}

void SimCamera::Impl::countPicture()
{
    std::lock_guard lock(m_mutex);
    ++m_pictures;
    m_changed.notify_all();
}

void SimCamera::Impl::countAudioBlock()
{
    std::lock_guard lock(m_mutex);
    m_audioBlocks++;
    m_changed.notify_all();
}

CameraState SimCamera::Impl::snapshot()
{
    std::lock_guard lock(m_mutex);
    CameraConfig &config = m_shared.config;
    // Periodic motion is counted only when the state is read, once per read however many periods
    // passed. With a 1000 ms period and a read 3500 ms later, one motion is counted, and the next
    // is due 1000 ms after this read.
    if (config.motionPeriodMs > 0) {
        const auto now = Clock::now();
        if (now - m_shared.lastPeriodicMotion >= std::chrono::milliseconds(config.motionPeriodMs)) {
            m_shared.lastPeriodicMotion = now;
            countMotion(config);
        }
    }
    return config.state;
}

// --- SimCamera ---

SimCamera::SimCamera(CameraConfig config) : m_impl(std::make_shared<Impl>(std::move(config))) {}

SimCamera::~SimCamera()
{
    // stop returns at once when the camera is not running, so destroying a stopped camera does
    // nothing more.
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
    // The user and password are inserted exactly as given.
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
        // Needs only operator== on the member's type; an unchanged value neither stores nor
        // advances the settings counter.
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
        // Only these five fields decide whether a change is counted; when any differs, the whole
        // of values is stored.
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
    // The extended status is stored without advancing the settings counter.
    m_impl->mutate([&](CameraConfig &c) { c.state.exStatus = text; });
}

void SimCamera::triggerMotion()
{
    m_impl->mutate([](CameraConfig &c) { Impl::countMotion(c); });
}

void SimCamera::bumpClock()
{
    // Wraps at 100: 99 becomes 0.
    m_impl->mutate(
        [](CameraConfig &c) { c.state.clockCounter = (c.state.clockCounter + 1) % 100; });
}

void SimCamera::bumpName()
{
    m_impl->mutate([](CameraConfig &c) { c.state.nameCounter = (c.state.nameCounter + 1) % 100; });
}

void SimCamera::setState(const CameraState &state)
{
    // Replaces the counters as well, without advancing any of them.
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
    // Out-of-range rates are pulled into 1..1000: 0 becomes 1 and 5000 becomes 1000.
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
    // An empty path answers the total of every request, including paths beyond the per-path cap.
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
    // A copy of the kept records, oldest first.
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
        // As in requestCount, an empty path waits on the total.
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
    // Waits for exactly count open connections, not at least that many, so count 0 waits for every
    // connection to close.
    return m_impl->waitFor(timeoutMs, [&] { return m_impl->m_connections == count; });
}

SimCamera::Size SimCamera::pictureSize(int index) const
{
    std::lock_guard lock(m_impl->m_mutex);
    // Read under m_mutex because the size depends on the live configuration.
    return PictureCache::sizeFor(m_impl->m_shared.config, index);
}

} // namespace vxsim
