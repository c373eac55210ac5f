// SPDX-License-Identifier: MIT
#pragma once

struct AVFormatContext;
struct AVPacket;

namespace tavlin
{

// What an RTSP connection's packets go to: the control's decoding, the hidden viewer's keeping
// and the recording. Called on the RTSP worker thread only, in this order per connection:
// Opened, any number of Packet, Closed. The worker co-owns the sink, so an abandoned worker
// still finds it alive; a sink reaches the window thread only through a mailbox.
class RtspPacketSink
{
public:
    virtual ~RtspPacketSink() = default;
    // A connection is open; `input`'s streams stay valid until Closed. `audioStream` is -1 when
    // the camera sends no sound the control keeps.
    virtual void Opened(const AVFormatContext &input, int videoStream, int audioStream) = 0;
    // A packet of the video or the audio stream.
    virtual void Packet(const AVPacket &packet) = 0;
    // The connection ended (lost, stalled or stopped).
    virtual void Closed() = 0;
};

} // namespace tavlin
