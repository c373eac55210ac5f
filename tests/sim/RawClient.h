// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxsim::test
{

// A plain blocking socket client, so the tests see the camera's bytes exactly as sent.
class RawClient
{
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_fd >= 0; }
    // Sends "GET <target> <version>" with Basic credentials when a user is given.
    bool get(const std::string &target, const std::string &user = {},
             const std::string &password = {}, const std::string &version = "HTTP/1.0");
    bool sendRaw(const std::string &bytes);

    // Reads until the peer closes, `limit` bytes have arrived, or `timeoutMs` passes.
    std::string read(size_t limit, int timeoutMs);
    // Reads until `needle` shows up (returns everything read so far).
    std::string readUntil(const std::string &needle, int timeoutMs);
    bool closedByPeer() const { return m_closed; }
    // Waits for the peer to close the connection; false when it stays open.
    bool waitClosed(int timeoutMs);

private:
    int m_fd = -1;
    bool m_closed = false;
    std::string m_buffer;
};

// One answer, whole.
struct Answer {
    int status = 0;
    std::string head;
    std::string body;
};
Answer fetch(uint16_t port, const std::string &target, const std::string &user = {},
             const std::string &password = {});

struct JpegInfo {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<uint8_t> pixels; // rows of width * components samples
};
// Decodes the whole picture with libjpeg.
JpegInfo decodeJpeg(const std::string &bytes);

// The parts of a push stream: each status block and each picture, in stream order.
struct StreamPart {
    bool status = false;  // a status block; otherwise a picture
    bool complete = true; // a picture that reached its end-of-image marker
    std::string bytes;
};
std::vector<StreamPart> splitStream(const std::string &body);

} // namespace vxsim::test
