// SPDX-License-Identifier: MIT
#include "RequestClientTable.h"

namespace tavlin
{

RequestClientTable::RequestClientTable()
{
    // Every slot gets its own client once and is never reseated, so references returned by At stay
    // valid.
    for (auto &client : m_clients)
        client = std::make_unique<HttpRequestClient>();
}

HttpRequestClient &RequestClientTable::At(RequestClientIndex index)
{
    // at() throws std::out_of_range for Count or any larger index.
    return *m_clients.at(static_cast<size_t>(index));
}

void RequestClientTable::AbortAll()
{
    for (auto &client : m_clients)
        client->Abort();
}

} // namespace tavlin
