// SPDX-License-Identifier: MIT
#include "HttpStreamClient.h"

#include "HttpOpen.h"
#include "HttpTransfer.h"

namespace tavlin
{

namespace
{

constexpr HttpTransferSettings kStreamSettings{10000, 10000, true};

} // namespace

HttpStreamClient::HttpStreamClient() = default;

HttpStreamClient::~HttpStreamClient()
{
    // Detach under the gate's lock before m_transfer is freed, so a racing Abort finds no transfer
    // to wake.
    m_gate.Detach();
}

int32_t HttpStreamClient::OpenStream(const std::string &url)
{
    if (!m_gate.Enter())
        return Busy;
    // A transfer from an earlier open is detached before it is freed, for the same reason.
    if (m_transfer) {
        m_gate.Detach();
        m_transfer.reset();
    }
    HttpTransferSettings settings = kStreamSettings;
    settings.basicOrDigest = m_forMjpegCamera;
    // No sending flag: a stream client has no IsSending.
    int32_t result = OpenHttpAnswer(url, settings, m_url, m_gate, nullptr, m_transfer);
    if (result == Ok) {
        if (!m_transfer)
            result = NoRequest;
        else if (m_gate.IsAborted())
            result = Aborted;
        else if (!m_forMjpegCamera && m_transfer->ContentLength() > kMaxBodyBytes)
            result = BodyFailed;
    }
    // On failure the transfer is dropped, so Read returns false; on Ok it stays attached, so an
    // Abort wakes a Read blocked in it.
    if (result != Ok) {
        m_gate.Detach();
        m_transfer.reset();
    }
    // The abort stays: a teardown that aborted this client while it opened must still find the
    // following Read released.
    m_gate.Leave(true);
    return result;
}

bool HttpStreamClient::Read(uint8_t *buffer, size_t wanted, size_t &read)
{
    read = 0;
    // The transfer polls the same abort flag, so an abort set during the read also ends it.
    if (!m_transfer || m_gate.IsAborted())
        return false;
    return m_transfer->Read(buffer, wanted, read) == HttpTransfer::Outcome::Ok;
}

bool HttpStreamClient::ReadSome(uint8_t *buffer, size_t wanted, size_t &read)
{
    read = 0;
    if (!m_transfer || m_gate.IsAborted())
        return false;
    return m_transfer->ReadSome(buffer, wanted, read) == HttpTransfer::Outcome::Ok;
}

std::string HttpStreamClient::ContentType() const
{
    return m_transfer ? m_transfer->ContentType() : std::string();
}

void HttpStreamClient::Abort()
{
    m_gate.Abort(false);
}

} // namespace tavlin
