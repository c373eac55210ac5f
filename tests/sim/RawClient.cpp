// SPDX-License-Identifier: MIT
#include "RawClient.h"

#include "HttpExchange.h"
#include "StatusBlock.h"

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>
#include <jpeglib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxsim::test
{

// Connects a blocking TCP socket to the loopback address on the given port. If either socket or
// connect fails, m_fd stays -1, so connected() reports false and sendRaw and read return without
// touching a socket.
RawClient::RawClient(uint16_t port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawClient::get(const std::string &target, const std::string &user, const std::string &password,
                    const std::string &version)
{
    // Builds the request head: the request line, the fixed User-Agent that the camera records with
    // each request, and an Authorization line only when a user name is given. The extra CRLF added
    // on the return line ends the head.
    std::string request = "GET " + target + " " + version + "\r\nUser-Agent: ZirOrured\r\n";
    if (!user.empty())
        request +=
            "Authorization: Basic " + HttpExchange::encodeBase64(user + ":" + password) + "\r\n";
    return sendRaw(request + "\r\n");
}

bool RawClient::sendRaw(const std::string &bytes)
{
    // MSG_NOSIGNAL keeps a send to a peer that already closed from raising SIGPIPE. The result is
    // true only when a single send call took every byte.
    return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(bytes.size());
}

std::string RawClient::read(size_t limit, int timeoutMs)
{
    // m_buffer accumulates across calls, and the whole of it is returned, not just what this call
    // read. limit caps the buffer's total size, so a limit already reached, or a timeout of zero
    // or less, returns the buffer at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0 && !m_closed && m_buffer.size() < limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fd{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[16384];
        // recv is capped at the room left under limit, so the buffer never grows past it. A zero
        // return (orderly close) or an error marks the connection closed for good.
        const ssize_t got = ::recv(m_fd, chunk, std::min(sizeof chunk, limit - m_buffer.size()), 0);
        if (got <= 0)
            m_closed = true;
        else
            m_buffer.append(chunk, static_cast<size_t>(got));
    }
    return m_buffer;
}

std::string RawClient::readUntil(const std::string &needle, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_buffer.find(needle) == std::string::npos && !m_closed &&
           std::chrono::steady_clock::now() < deadline)
        read(m_buffer.size() + 1, 50);
    return m_buffer;
}

bool RawClient::waitClosed(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_closed && std::chrono::steady_clock::now() < deadline)
        read(m_buffer.size() + 65536, 50);
    return m_closed;
}

Answer fetch(uint16_t port, const std::string &target, const std::string &user,
             const std::string &password)
{
    RawClient client(port);
    Answer answer;
    if (!client.get(target, user, password))
        return answer;
    // Reads up to 1 MiB for up to 5 s and parses it all at once, so an answer that never closes
    // yields whatever arrived in that time.
    const std::string all = client.read(1 << 20, 5000);
    const size_t end = all.find("\r\n\r\n");
    // Only an answer starting with "HTTP/1.0 " and holding a complete head is taken. Otherwise
    // status stays 0 and head and body stay empty.
    if (all.rfind("HTTP/1.0 ", 0) != 0 || end == std::string::npos)
        return answer;
    // atoi starts at offset 9, just past "HTTP/1.0 ", so "HTTP/1.0 401 Unauthorized" gives 401.
    answer.status = std::atoi(all.c_str() + 9);
    answer.head = all.substr(0, end + 4);
    answer.body = all.substr(end + 4);
    return answer;
}

namespace
{
// manager comes first, so the jpeg_error_mgr pointer that libjpeg hands to error_exit can be cast
// back to the whole struct to reach jump.
struct DecodeErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
} // namespace

JpegInfo decodeJpeg(const std::string &bytes)
{
    JpegInfo info;
    jpeg_decompress_struct cinfo{};
    DecodeErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    // libjpeg's standard error_exit ends the process. This one jumps back to the setjmp below, and
    // output_message is silenced so bad input prints nothing.
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<DecodeErrors *>(common->err)->jump, 1);
    };
    errors.manager.output_message = [](j_common_ptr) {};
    // Reached a second time when a libjpeg call fails: the decompressor is destroyed and a
    // JpegInfo with ok false is returned.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegInfo{};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // One row is output_width * output_components bytes. For example, a 320 x 240 colour picture
    // gives a stride of 960 and 230400 bytes of pixels.
    const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    info.pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {info.pixels.data() + stride * cinfo.output_scanline};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    info.width = static_cast<int>(cinfo.image_width);
    info.height = static_cast<int>(cinfo.image_height);
    info.components = cinfo.num_components;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // ok is set only after every row was read and the decompressor finished.
    info.ok = true;
    return info;
}

std::vector<StreamPart> splitStream(const std::string &body)
{
    const std::string marker(StatusBlock::kMarker);
    const std::string soi = "\xFF\xD8", eoi = "\xFF\xD9";
    std::vector<StreamPart> parts;
    size_t pos = 0;
    for (;;) {
        // Whichever of the status marker and the start-of-image marker comes first from pos
        // decides the next part. A missing one is npos, the largest size_t, so it never wins the
        // comparison.
        const size_t nextMarker = body.find(marker, pos);
        const size_t nextPicture = body.find(soi, pos);
        if (nextMarker == std::string::npos && nextPicture == std::string::npos)
            return parts;
        if (nextMarker < nextPicture) {
            const size_t start = nextMarker + marker.size();
            size_t end = body.find("\r\n", start);
            if (end == std::string::npos)
                end = body.size();
            // A status block runs from just after the marker to the next CRLF, or to the body's
            // end, and is always marked complete.
            parts.push_back({true, true, body.substr(start, end - start)});
            pos = end;
        } else {
            const size_t end = body.find(eoi, nextPicture);
            if (end == std::string::npos) {
                // A picture whose end-of-image marker has not arrived becomes an incomplete last
                // part and ends the split.
                parts.push_back({false, false, body.substr(nextPicture)});
                return parts;
            }
            // end + 2 takes in the two-byte end marker, so each complete picture runs from FF D8
            // through FF D9.
            parts.push_back({false, true, body.substr(nextPicture, end + 2 - nextPicture)});
            pos = end + 2;
        }
    }
}

} // namespace vxsim::test
