// SPDX-License-Identifier: MIT
// Records an RTSP camera into a Matroska file and is killed mid-file: argv url folder prefix
// pictures. Prints the partial file's path, then kills itself once that many pictures went in.
#include "MatroskaWriter.h"
#include "RtspInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    std::atomic<bool> stop{false};
    tavlin::RtspInput input(stop);
    std::string error;
    tavlin::RtspInput::Options options;
    options.url = argv[1];
    if (!input.Open(options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    const AVFormatContext *context = input.Context();
    const AVStream *audio =
        input.AudioStream() >= 0 ? context->streams[input.AudioStream()] : nullptr;
    tavlin::MatroskaWriter writer;
    if (writer.Open(argv[2], argv[3], *context->streams[input.VideoStream()], audio) != 0)
        return 4;
    std::printf("%s\n", writer.PartPath().c_str());
    std::fflush(stdout);
    const int pictures = std::atoi(argv[4]);
    AVPacket *packet = av_packet_alloc();
    while (writer.Pictures() < pictures) {
        if (input.Read(packet, std::chrono::steady_clock::now() + std::chrono::seconds(10)) < 0)
            return 5;
        writer.Write(*packet);
        av_packet_unref(packet);
    }
    std::raise(SIGKILL);
    return 6;
}
