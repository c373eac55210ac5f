// SPDX-License-Identifier: MIT
#include "PushStream.h"

#include "ConnectionIo.h"
#include "HttpExchange.h"
#include "SimCameraImpl.h"
#include "StatusBlock.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

namespace vxsim
{

namespace
{
using Clock = std::chrono::steady_clock;
} // namespace

void PushStream::run()
{
    const std::string boundary = std::string(kBoundary);
    // The header names the boundary without its first two characters, the "--" that begins each
    // delimiter line in the body.
    std::string boundaryHeader = boundary.substr(2);
    if (m_kind == Kind::PlainMjpeg) {
        std::tie(m_parts, boundaryHeader) = m_camera.read([](const CameraConfig &c) {
            return std::make_pair(c.mjpeg.parts, c.mjpeg.boundaryHeader);
        });
    }
    // With -1 the answer has no Content-Length, so the multipart stream runs until the connection
    // ends.
    if (!m_io.sendAll(
            HttpExchange::responseHead(200, "multipart/x-mixed-replace;boundary=" + boundaryHeader,
                                       -1, "Pragma: no-cache\r\n")))
        return;
    uint64_t sent = 0;
    auto next = Clock::now();
    for (uint64_t index = 0;; ++index) {
        // The configuration is read again on every tick, so a changed fault or frame rate takes
        // effect on the next picture.
        const auto [faults, rate] = m_camera.read(
            // Bounded as setFrameRate() bounds it: a configuration handed to the constructor
            // is not, and the picture interval must stay at least a microsecond.
            [](const CameraConfig &c) {
                return std::make_pair(c.faults, std::clamp(c.frameRate, 1, 1000));
            });
        const CameraState state = m_camera.snapshot();
        if (faults.holdStream) {
            // A hung camera: nothing goes out, and the next tick looks again.
            if (m_io.waitOn(static_cast<int>(1000 / rate) + 1) != ConnectionIo::Wait::Timeout)
                return;
            // The schedule restarts from now, so pictures do not burst out once the hold is
            // lifted.
            next = Clock::now();
            continue;
        }
        // The count covers pictures actually sent, so a value of 3 closes the stream before the
        // fourth.
        if (faults.closeAfterPictures >= 0 &&
            sent >= static_cast<uint64_t>(faults.closeAfterPictures))
            return;

        std::string out;
        // index also advances on held ticks, through the continue. With statusEvery 5, a block
        // goes out on passes 0, 5, 10 and so on.
        if (m_kind == Kind::CameraFamily && faults.statusEvery > 0 &&
            index % static_cast<uint64_t>(faults.statusEvery) == 0) {
            out += boundary + "\r\n" + std::string(StatusBlock::kMarker) +
                   StatusBlock::build(state, m_administrator) + "\r\n";
        }
        // A closed camera still reports its state, but sends no pictures.
        if (state.open && !appendPicture(out, faults, sent, rate))
            return;
        if (!out.empty() && !m_io.sendAll(out))
            return;
        if (state.open) {
            ++sent;
            m_camera.countPicture();
        }

        // The schedule advances by a fixed interval, 33333 µs at rate 30, so the time spent
        // sending does not push later pictures back.
        next += std::chrono::microseconds(1000000 / rate);
        const auto now = Clock::now();
        if (next < now)
            next = now; // a slow client gets fewer pictures, not a burst
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        if (m_io.waitOn(static_cast<int>(waitMs)) != ConnectionIo::Wait::Timeout)
            return;
    }
}

bool PushStream::appendPicture(std::string &out, const Faults &faults, uint64_t sent, int rate)
{
    const auto interval = std::chrono::microseconds(1000000 / rate);
    // The tick is counted from the camera's start, not from this client's. Clients streaming at
    // the same moment therefore ask for the same key and share one cached picture. At rate 10,
    // 2.35 s gives tick 23.
    const uint64_t tick = static_cast<uint64_t>((Clock::now() - m_camera.startTime()) / interval);
    const auto [sequence, key, caption, folder] =
        m_camera.read([tick, sent](const CameraConfig &c) {
            // With numberBySending, this client's own picture count is used instead, so each
            // client's numbering starts at 0.
            const uint64_t number = c.numberBySending ? sent : tick;
            return std::make_tuple(number, PictureCache::keyFor(c, number), c.name,
                                   c.pictureFolder);
        });
    const auto jpeg =
        folder ? folder->picture(sequence) : m_camera.pictures().picture(key, caption);
    const std::string_view bytes(reinterpret_cast<const char *>(jpeg->data()), jpeg->size());
    out.append(kBoundary);
    // The three part layouts differ only in the headers written between the boundary and the JPEG
    // bytes.
    switch (m_parts) {
    case MjpegParts::WithLength:
        out.append("\r\nContent-Type: image/jpeg\r\nContent-Length: ")
            .append(std::to_string(bytes.size()))
            .append("\r\n\r\n");
        break;
    case MjpegParts::WithoutLength:
        out.append("\r\nContent-Type: image/jpeg\r\n\r\n");
        break;
    case MjpegParts::NoHeaders:
        out.append("\r\n");
        break;
    }
    if (faults.endlessPicture) {
        // The end-of-image marker never comes: the start of the picture, then filler.
        if (!m_io.sendAll(out) || !m_io.sendAll(bytes.substr(0, bytes.size() / 2)))
            return false;
        // Once the first half of the picture is out, 16 KiB blocks of filler follow. This goes on
        // until the wait reports something other than a timeout or a send fails, and the stream
        // then ends.
        const std::string filler(16384, '\x55');
        while (m_io.waitOn(0) == ConnectionIo::Wait::Timeout && m_io.sendAll(filler)) {
        }
        return false;
    }
    // Once the given number of pictures has been sent, each later picture is cut off at half its
    // bytes and the stream ends.
    if (faults.dropMidPictureAfter >= 0 &&
        sent >= static_cast<uint64_t>(faults.dropMidPictureAfter)) {
        if (m_io.sendAll(out))
            m_io.sendAll(bytes.substr(0, bytes.size() / 2));
        return false;
    }
    out += bytes;
    // A CRLF follows every whole picture, ahead of the next boundary line.
    out += "\r\n";
    return true;
}

} // namespace vxsim
