// SPDX-License-Identifier: MIT
#include "MjpegWorker.h"

#include "FrameCutter.h"
#include "HttpResult.h"
#include "HttpStreamClient.h"
#include "MultipartCutter.h"
#include "StreamSession.h"
#include "StreamWorker.h"

#include <algorithm>

namespace tavlin
{

namespace
{

// Runs the MJPEG camera loop: Run calls StreamOnce until it sets an end result or a stop is asked.
// Each StreamOnce makes a fresh HttpStreamClient, registers it with the run so a stop can abort
// it, opens the stream and, by content type, cuts a multipart answer into pictures or reads one
// whole picture per request. Every picture goes through HandleFrame, which publishes it as the
// latest frame and hands whole JPEGs on through the FrameHandOff. A failed open goes to Retry,
// which counts attempts against ReconnectTryNum; a successful open resets the count.
constexpr int32_t kRetrySliceMs = 300;
constexpr size_t kReadBytes = 65536;
// A camera that serves one picture per request is asked again after this long at the least,
// so ShowIntervalTime 0 does not turn into a request storm.
constexpr int32_t kSinglePictureGapMs = 40;
constexpr int64_t kNoPictureIntervals = 3;

bool IsWholeJpeg(const std::vector<uint8_t> &frame)
{
    // The trailing FF D9 check covers the usual picture without the full marker walk; otherwise
    // FindJpegMarkers must report a non-negative end.
    if (frame.size() < 4 || frame[0] != 0xFF || frame[1] != 0xD8)
        return false;
    const bool endsWithMarker = frame[frame.size() - 2] == 0xFF && frame.back() == 0xD9;
    return endsWithMarker || FindJpegMarkers(frame.data(), frame.size()).end >= 0;
}

} // namespace

// Members initialise in declaration order, so m_core and m_run take their copies before m_handOff
// receives the moved pointers; reordering the fields would leave m_core empty.
MjpegWorker::MjpegWorker(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run)
    : m_core(core), m_run(run), m_handOff(std::move(core), std::move(run))
{
}

void MjpegWorker::PostText(int32_t pane, std::string text)
{
    // Set reads `text` before the lambda moves it away, so this order matters.
    m_core->statusText.Set(text);
    m_core->PostGui(m_run, [pane, text = std::move(text)](StreamSession &gui) {
        gui.OnStatusText(pane, text);
    });
}

MjpegWorker::Result MjpegWorker::EndDisconnected(Result result)
{
    PostText(StatusPanes::Misc, "Disconnect");
    return result;
}

bool MjpegWorker::Retry()
{
    // Counted before the wait, so the first failure shows "Retry 1"; with ReconnectTryNum 3 the
    // fourth failed open posts "Disconnect" and returns false, after its wait.
    ++m_retries;
    const int32_t waitMs = RetryWaitMs(m_core->reconnectTryTime.load());
    WaitAbortable(waitMs, m_run->stop, m_core->retryTimeChanged, kRetrySliceMs, &m_core->wake);
    // Cleared after the wait so a change seen during this wait is not seen again by the next one.
    m_core->retryTimeChanged.store(0);
    PostText(StatusPanes::Index, "Retry " + std::to_string(m_retries));
    if (m_retries > m_core->reconnectTryNum.load()) {
        PostText(StatusPanes::Index, "Disconnect");
        return false;
    }
    return true;
}

void MjpegWorker::PauseBeforeReconnect()
{
    // A camera that takes the request and ends it before a single picture is not asked again
    // at once, forever: it waits as a retry does.
    const int32_t waitMs = RetryWaitMs(m_core->reconnectTryTime.load());
    WaitAbortable(waitMs, m_run->stop, m_core->retryTimeChanged, kRetrySliceMs, &m_core->wake);
    m_core->retryTimeChanged.store(0);
}

bool MjpegWorker::NoPictureForTooLong()
{
    // With noPictureLimitMs 1000 and ShowIntervalTime 500 the limit is max(1000, 3 * 500) = 1500
    // ms.
    const int64_t limitMs = std::max<int64_t>(
        m_core->noPictureLimitMs.load(), kNoPictureIntervals * m_core->showIntervalTime.load());
    // m_lastPictureMs is reset when a stream opens, so a fresh stream is measured from its open.
    return TickMs() - m_lastPictureMs > limitMs;
}

void MjpegWorker::StreamOnce(std::optional<Result> &end)
{
    // A new client for each connection; the run holds it only while it is in use.
    auto stream = std::make_shared<HttpStreamClient>();
    stream->SetForMjpegCamera(true);
    m_run->SetStream(stream);
    // A stop that came before the client was known must still reach it.
    if (StopAsked())
        stream->Abort();
    const int32_t result = stream->OpenStream(m_core->baseUrl.Get());
    if (result != Ok) {
        m_run->SetStream(nullptr);
        // A failure caused by a stop is neither retried nor reported; Run sees the stop and ends.
        if (StopAsked())
            return;
        if (IsFatalResult(result))
            end = EndDisconnected(Fatal);
        else if (!Retry())
            end = RetriesExhausted;
        return;
    }
    m_retries = 0;
    // OnMjpegConnected is posted once per worker, not on each reconnect.
    if (!m_reportedConnected) {
        m_reportedConnected = true;
        m_core->PostGui(m_run, [](StreamSession &gui) { gui.OnMjpegConnected(); });
    }
    m_streamDeliveredPicture = false;
    m_lastPictureMs = TickMs();
    const std::string contentType = stream->ContentType();
    // An empty content type takes the multipart path as well, with an empty boundary.
    if (IsMultipartContentType(contentType) || contentType.empty())
        ReadPictures(*stream, contentType);
    else
        ReadSinglePicture(*stream);
    m_run->SetStream(nullptr);
    m_handOff.ForgetMotion();
    // Only a stop sets `end` here; a stream that just ended leaves it unset, so Run opens the
    // stream again.
    if (StopAsked())
        end = EndDisconnected(Stopped);
}

void MjpegWorker::ReadPictures(HttpStreamClient &stream, const std::string &contentType)
{
    MultipartCutter cutter(BoundaryFromContentType(contentType));
    std::vector<uint8_t> buffer(kReadBytes);
    std::vector<std::vector<uint8_t>> pictures;
    for (;;) {
        size_t got = 0;
        const bool ok = stream.ReadSome(buffer.data(), buffer.size(), got);
        // Any of these ends this connection; StreamOnce then returns without an end, so Run
        // reconnects.
        if (!ok || got == 0 || NoPictureForTooLong() || StopAsked()) {
            // The camera ended or broke the stream, or never completes a picture: ask again.
            if (!m_streamDeliveredPicture && !StopAsked())
                PauseBeforeReconnect();
            return;
        }
        // Feed appends the cut pictures to `pictures`, which is cleared after each batch and
        // reused.
        cutter.Feed(buffer.data(), got, pictures);
        for (std::vector<uint8_t> &picture : pictures)
            HandleFrame(std::move(picture));
        pictures.clear();
    }
}

void MjpegWorker::ReadSinglePicture(HttpStreamClient &stream)
{
    const int64_t requestStartMs = TickMs();
    std::vector<uint8_t> picture;
    std::vector<uint8_t> buffer(kReadBytes);
    for (;;) {
        size_t got = 0;
        // A failed read or a stop drops what was gathered; no picture is handled.
        if (!stream.ReadSome(buffer.data(), buffer.size(), got) || StopAsked())
            return;
        // ReadSome gives 0 only when the body has ended, so the picture is complete.
        if (got == 0)
            break;
        // An answer over kMaxPictureBytes is dropped whole and the connection ends without a
        // pause.
        if (picture.size() + got > kMaxPictureBytes)
            return;
        picture.insert(picture.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got));
    }
    HandleFrame(std::move(picture));
    if (!m_streamDeliveredPicture) {
        PauseBeforeReconnect();
        return;
    }
    // The next picture is asked for when the show interval says so.
    const int32_t interval = std::max(m_core->showIntervalTime.load(), kSinglePictureGapMs);
    const int64_t elapsed = TickMs() - requestStartMs;
    if (interval > elapsed) {
        WaitAbortable(static_cast<int32_t>(interval - elapsed), m_run->stop,
                      m_core->intervalChanged, 100, &m_core->wake);
    }
    m_core->intervalChanged.store(0);
}

void MjpegWorker::HandleFrame(std::vector<uint8_t> &&picture)
{
    // One shared const buffer serves the latest frame, the motion watch and the hand-off without
    // copies.
    const auto frame = std::make_shared<const std::vector<uint8_t>>(std::move(picture));
    {
        std::lock_guard lock(m_core->frameMutex);
        // Stored before the JPEG check, so latestFrame may also hold a part that is not a whole
        // JPEG.
        m_core->latestFrame = frame;
    }
    m_core->framesCut.fetch_add(1);
    // Such a part is counted as cut and as dropped, and does not mark the stream as delivering
    // pictures.
    if (!IsWholeJpeg(*frame)) {
        m_core->framesDropped.fetch_add(1);
        return;
    }
    m_streamDeliveredPicture = true;
    m_lastPictureMs = TickMs();
    m_handOff.WatchForMotion(frame);
    m_handOff.AwaitPause();
    m_handOff.HandOver(frame);
}

MjpegWorker::Result MjpegWorker::Run()
{
    std::optional<Result> end;
    while (!end) {
        // Checked before each connection, so a stop between connections ends the run with
        // "Disconnect".
        if (StopAsked())
            return EndDisconnected(Stopped);
        StreamOnce(end);
    }
    return *end;
}

} // namespace tavlin
