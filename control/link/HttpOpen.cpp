// SPDX-License-Identifier: MIT
#include "HttpOpen.h"

#include "CurlGlobal.h"
#include "HttpAbortGate.h"
#include "HttpResult.h"
#include "HttpUrlCache.h"

namespace tavlin
{

namespace
{

constexpr int kSends = 3;

} // namespace

int32_t OpenHttpAnswer(const std::string &url, const HttpTransferSettings &settings,
                       HttpUrlCache &urls, HttpAbortGate &gate, std::atomic<bool> *sending,
                       std::unique_ptr<HttpTransfer> &transfer)
{
    // A URL that cannot be split returns BadUrl before any handle exists or the abort flag is
    // looked at.
    if (!urls.Update(url))
        return BadUrl;
    // An abort seen before the transfer exists reports AbortedEarly; from the attach on, an abort
    // reports Aborted.
    if (gate.IsAborted())
        return AbortedEarly;
    if (!EnsureCurlGlobal())
        return NoSession;
    transfer = HttpTransfer::Create(gate.AbortFlag());
    if (!transfer)
        return NoSession;
    // Attach first, then re-check: an Abort that came before the attach woke nothing, so only the
    // flag shows it.
    gate.Attach(transfer.get());
    if (gate.IsAborted())
        return Aborted;
    if (!transfer->Configure(urls.Parts(), settings))
        return NoConnection;
    if (gate.IsAborted())
        return Aborted;

    // There is no credentials dialog: a camera that keeps refusing the URL's credentials ends
    // the exchange after three sends.
    for (int sendsLeft = kSends; sendsLeft > 0; --sendsLeft) {
        if (gate.IsAborted())
            return Aborted;
        // Set only around Send, so the flag covers the wait for answer headers and never a body
        // read.
        if (sending)
            sending->store(true, std::memory_order_relaxed);
        const HttpTransfer::Outcome sent = transfer->Send();
        if (sending)
            sending->store(false, std::memory_order_relaxed);
        if (sent == HttpTransfer::Outcome::Aborted)
            return Aborted;
        if (sent != HttpTransfer::Outcome::Ok)
            return SendFailed;
        const long status = transfer->StatusCode();
        if (status == 200)
            return Ok;
        if (status == 404)
            return NotFound;
        // 401 and 407 fall through to another send; three refusals in a row end the loop with
        // AuthFailed.
        if (status != 401 && status != 407)
            return HttpError;
    }
    return AuthFailed;
}

} // namespace tavlin
