// SPDX-License-Identifier: MIT
#pragma once

#include "HttpTransfer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlin
{

class HttpAbortGate;
class HttpUrlCache;

// Answers larger than this are camera misbehaviour: commands answer short texts, the probe a
// status page; their bodies are never read.
constexpr uint64_t kMaxBodyBytes = 60000;

// The steps both clients share, run by the thread that holds the gate's busy flag: split the URL
// (cached), set up the transfer, send it up to three times while the camera answers 401 or 407,
// and map the status. Ok means a 200 whose headers are in and whose body waits in `transfer`.
// `transfer` may hold a transfer attached to `gate` on any result; the caller detaches it.
// `sending`, when given, is set while a send waits for the answer headers.
int32_t OpenHttpAnswer(const std::string &url, const HttpTransferSettings &settings,
                       HttpUrlCache &urls, HttpAbortGate &gate, std::atomic<bool> *sending,
                       std::unique_ptr<HttpTransfer> &transfer);

} // namespace tavlin
