// SPDX-License-Identifier: MIT
#include "RequestDispatcher.h"

#include "AudioSource.h"
#include "CameraCommands.h"
#include "ConnectionIo.h"
#include "DigestLogin.h"
#include "PushStream.h"
#include "SimCameraImpl.h"
#include "StatusBlock.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace vxsim
{

namespace
{
using Clock = std::chrono::steady_clock;
} // namespace

// Without an Authorization header, a request is a nameless user unless the camera requires
// credentials. With the MJPEG stream set to digest, DigestLogin decides, and the administrator's
// name alone gives the administrator role. Otherwise the Basic name and password must both match
// the administrator or one user exactly. Any failure gives Role::None.
RequestDispatcher::Identity RequestDispatcher::identify(const HttpExchange::Request &request)
{
    std::lock_guard lock(m_camera.m_mutex);
    const CameraConfig &config = m_camera.m_shared.config;
    if (request.authorization.empty())
        return config.requireAuth ? Identity{} : Identity{Role::User, ""};
    if (config.mjpeg.on && config.mjpeg.digest) {
        const auto user = DigestLogin::check(request, config);
        if (!user)
            return {};
        return {*user == config.admin.name ? Role::Administrator : Role::User, *user};
    }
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

void RequestDispatcher::record(const HttpExchange::Request &request, const Identity &identity,
                               int status)
{
    RequestRecord entry;
    entry.requestLine = request.requestLine;
    entry.path = request.path;
    entry.query = request.query;
    entry.httpVersion = request.version;
    entry.authorization = request.authorization;
    // A name decoded from Basic credentials is recorded even when they were refused, so the log
    // shows who tried; otherwise the identified name is used.
    if (const auto credentials = HttpExchange::decodeBasic(request.authorization))
        entry.user = credentials->first;
    else
        entry.user = identity.user;
    entry.userAgent = request.userAgent;
    entry.status = status;
    m_camera.record(std::move(entry));
}

std::string RequestDispatcher::versionAnswer()
{
    return m_camera.read([](const CameraConfig &config) {
        if (!config.versionText.empty())
            return config.versionText;
        return "CamVer = " + config.version + "\n";
    });
}

std::string RequestDispatcher::capabilityAnswer()
{
    return m_camera.read([](const CameraConfig &config) {
        if (!config.capabilityText.empty())
            return config.capabilityText;
        // Only the low eight bits of the resolution mask and the low five of the quality mask are
        // answered: a resolution mask of 0x1FF is answered as 255.
        std::string text = "Resolution = " + std::to_string(config.resolutionMask & 0xFF) + "\n";
        if (config.qualityLine)
            text += "Quality = " + std::to_string(config.qualityMask & 0x1F) + "\n";
        return text;
    });
}

// Faults act in this order: a stall before headers, which applies even without valid credentials,
// a delay, a 401, a forced status, then a stall after headers. Only a request that passes them all
// is routed.
void RequestDispatcher::dispatch(const HttpExchange::Request &request)
{
    const Identity identity = identify(request);
    // Faults are copied once, so a change made while this request waits does not alter how it
    // ends.
    const Faults faults = m_camera.read([](const CameraConfig &c) { return c.faults; });
    // An empty stallPath makes the stall apply to every path; delayPath and httpStatusPath below
    // work the same way.
    const bool stalls = faults.stall != StallPoint::None &&
                        (faults.stallPath.empty() || faults.stallPath == request.path);
    if (stalls && faults.stall == StallPoint::BeforeHeaders) {
        // Status 0 records that no answer was sent.
        record(request, identity, 0);
        stallAnswer(request.path, false);
        return;
    }
    // A wait that ends other than by its timeout, because the client left or the camera stops,
    // drops the request with no answer and no record.
    if (faults.delayMs > 0 && (faults.delayPath.empty() || faults.delayPath == request.path) &&
        m_io.waitOn(faults.delayMs) != ConnectionIo::Wait::Timeout)
        return;
    if (identity.role == Role::None || faults.rejectCredentials) {
        record(request, identity, 401);
        reply(401, "<html><body>401 Unauthorized</body></html>");
        return;
    }
    if (faults.httpStatus != 0 &&
        (faults.httpStatusPath.empty() || faults.httpStatusPath == request.path)) {
        record(request, identity, faults.httpStatus);
        reply(faults.httpStatus, std::to_string(faults.httpStatus) + "\n");
        return;
    }
    if (stalls) {
        record(request, identity, 200);
        stallAnswer(request.path, true);
        return;
    }
    route(request, identity);
}

void RequestDispatcher::route(const HttpExchange::Request &request, const Identity &identity)
{
    const bool administrator = identity.role == Role::Administrator;
    const auto [mjpeg, mjpegPath] = m_camera.read(
        [](const CameraConfig &c) { return std::make_pair(c.mjpeg.on, c.mjpeg.path); });
    // With the plain MJPEG stream on, the camera answers only its path; every other path,
    // "/GetData.cgi" included, gets 404.
    if (mjpeg) {
        if (request.path != mjpegPath) {
            record(request, identity, 404);
            reply(404, "404 Not Found\n");
            return;
        }
        record(request, identity, 200);
        PushStream(m_camera, m_io, administrator, PushStream::Kind::PlainMjpeg).run();
        return;
    }
    if (request.path == "/GetData.cgi") {
        record(request, identity, 200);
        PushStream(m_camera, m_io, administrator).run();
        return;
    }
    if (request.path == "/GetAudioData.cgi") {
        // The query must be exactly one of the two formats; any extra parameter gives 400.
        const bool adpcm = request.query == "Format=Adpcm";
        if (!adpcm && request.query != "Format=Pcm") {
            record(request, identity, 400);
            reply(400, "400 Bad Request\n");
            return;
        }
        record(request, identity, 200);
        audio(adpcm);
        return;
    }
    int status = 200;
    std::string body;
    if (request.path == "/GetStatus.cgi") {
        body = StatusBlock::build(m_camera.snapshot(), administrator);
    } else if (request.path == "/GetMyself.cgi") {
        // An administrator gets the configured log-in answer, any other user just their own name.
        body = administrator
                   ? m_camera.read([](const CameraConfig &c) { return c.adminLoginAnswer; })
                   : identity.user;
    } else if (request.path == "/GetVer.cgi") {
        body = versionAnswer();
    } else if (request.path == "/GetCapability.cgi") {
        body = capabilityAnswer();
    } else if (request.path == "/TriggerMotion.cgi" && administrator) {
        // Lets a person drive motion alarms of the demo cameras from outside.
        m_camera.mutate([](CameraConfig &c) { SimCamera::Impl::countMotion(c); });
        body = "OK\n";
    } else {
        std::optional<CameraCommands::Result> result;
        // The canned answer and the command both run inside mutate, so a command reads and changes
        // the configuration under the camera's lock.
        m_camera.mutate([&](CameraConfig &c) {
            // A test's answer for the path wins, so it can pin what a command answers.
            const auto canned = c.answers.find(request.path);
            if (canned != c.answers.end())
                result = CameraCommands::Result{200, canned->second};
            else
                result = CameraCommands::run(request.path, request.query, c,
                                             {administrator, identity.user});
        });
        // When no result was set, because there is no canned answer and run gave none, the answer
        // is 404.
        status = result ? result->status : 404;
        body = result ? result->body : "404 Not Found\n";
    }
    record(request, identity, status);
    reply(status, body);
}

void RequestDispatcher::reply(int status, const std::string &body)
{
    // Every 401 names the scheme, so a client knows which credentials to send.
    const std::string challenge =
        status != 401 ? std::string() : m_camera.read([](const CameraConfig &c) {
            return c.mjpeg.on && c.mjpeg.digest
                       ? DigestLogin::challenge()
                       : std::string("WWW-Authenticate: Basic realm=\"camera\"\r\n");
        });
    // The body goes in the same sendAll as the head, with its exact size as Content-Length; only a
    // 401 is labelled text/html.
    m_io.sendAll(HttpExchange::responseHead(status, status == 401 ? "text/html" : "text/plain",
                                            static_cast<long long>(body.size()), challenge) +
                 body);
}

void RequestDispatcher::audio(bool adpcm)
{
    // Length -1, as for the streams, marks an answer with no known length; if the head cannot be
    // sent, no audio follows.
    if (!m_io.sendAll(HttpExchange::responseHead(200, "application/octet-stream", -1,
                                                 "Pragma: no-cache\r\n")))
        return;
    AudioSource source;
    // Multiplying before dividing keeps whole microseconds: 16 ms blocks at 8000 samples/s mean
    // 128 samples and 16000 µs.
    const auto blockTime = std::chrono::microseconds(1000000 * AudioSource::kSamplesPerBlock /
                                                     AudioSource::kSampleRate);
    // next is the deadline of the next block on a fixed schedule, so a late send is made up by a
    // shorter wait instead of drifting.
    auto next = Clock::now();
    // The answer runs at the sound's own pace while the camera's audio is on; switching it
    // off ends the answer, as the camera does.
    while (m_camera.read([](const CameraConfig &c) { return c.state.serverAudio == 1; })) {
        const std::vector<uint8_t> block = adpcm ? source.nextAdpcmBlock() : source.nextPcmBlock();
        if (!m_io.sendAll(
                std::string_view(reinterpret_cast<const char *>(block.data()), block.size())))
            return;
        m_camera.countAudioBlock();
        next += blockTime;
        const auto now = Clock::now();
        // After a long hold-up, for example 3 s, next jumps to now and the pace restarts there,
        // rather than the missed blocks being sent back to back.
        if (next < now - std::chrono::seconds(1))
            next = now; // a reader that fell far behind is not flooded to catch up
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        // A deadline already past waits 0 ms, which still lets a departed client or a stop end the
        // answer.
        if (m_io.waitOn(static_cast<int>(std::max<long long>(waitMs, 0))) !=
            ConnectionIo::Wait::Timeout)
            return;
    }
}

void RequestDispatcher::stallAnswer(const std::string &path, bool headersFirst)
{
    if (headersFirst) {
        // The head matches the stream the path would have started. "/GetData.cgi" gets the
        // boundary without its leading "--", and the MJPEG path gets the same boundary text. Any
        // other path gets text/plain with a length of 100 bytes that are never sent.
        const std::string head =
            path == "/GetData.cgi"
                ? HttpExchange::responseHead(200,
                                             "multipart/x-mixed-replace;boundary=" +
                                                 std::string(PushStream::kBoundary.substr(2)),
                                             -1)
            : m_camera.read(
                  [&](const CameraConfig &c) { return c.mjpeg.on && c.mjpeg.path == path; })
                ? HttpExchange::responseHead(200, "multipart/x-mixed-replace;boundary=myboundary",
                                             -1)
                : HttpExchange::responseHead(200, "text/plain", 100);
        if (!m_io.sendAll(head))
            return;
    }
    // Waits with no timeout until the client leaves or the camera stops; the answer then ends
    // unfinished.
    m_io.waitOn(-1);
}

} // namespace vxsim
