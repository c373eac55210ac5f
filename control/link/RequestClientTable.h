// SPDX-License-Identifier: MIT
#pragma once

#include "HttpRequestClient.h"

#include <array>
#include <cstddef>
#include <memory>

namespace tavlin
{

// One request client per camera operation, so a slow command never holds up another operation
// or the stream; a second request on the same operation is refused with Busy.
enum class RequestClientIndex : size_t {
#define REQUEST_CLIENT(Client) Client,
#define CAMERA_COMMAND(Client, Method, Answer, origin, parameters) Client,
#define PASS_THROUGH_COMMAND(Client) Client,
#include "CameraCommandList.h"
    Count
};

// The control's table of request clients. Thread-safe as its clients are; the table itself
// never changes after construction. Hold it by shared_ptr in anything a worker may outlive.
class RequestClientTable
{
public:
    static constexpr size_t kCount = static_cast<size_t>(RequestClientIndex::Count);

    RequestClientTable();
    RequestClientTable(const RequestClientTable &) = delete;
    RequestClientTable &operator=(const RequestClientTable &) = delete;

    HttpRequestClient &At(RequestClientIndex index);
    HttpRequestClient &At(size_t index) { return *m_clients.at(index); }

    // Aborts every running request of the control (a new URL, teardown).
    void AbortAll();

private:
    std::array<std::unique_ptr<HttpRequestClient>, kCount> m_clients;
};

} // namespace tavlin
