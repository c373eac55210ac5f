// SPDX-License-Identifier: MIT
// varnex-sim: serves simulated cameras on loopback ports until SIGINT or SIGTERM.
#include "SimServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace
{

void usage()
{
    std::fprintf(stderr, "usage: varnex-sim [--cameras N] [--base-port P] [--rate FPS] "
                         "[--resolution IDX]\n"
                         "                  [--admin NAME:PASS] [--user NAME:PASS]... "
                         "[--version TEXT] [--motion-period MS]\n"
                         "                  [--motion] [--audio] [--grey] [--no-auth] [--no-text]\n"
                         "                  [--pictures DIR]\n"
                         "--pictures: every camera cycles through DIR's *.jpg files in name order\n"
                         "instead of rendering its own pictures.\n"
                         "--no-text: pictures without the printed clock and camera caption.\n");
}

bool parseAccount(const char *text, vxsim::SimUser &account)
{
    const char *colon = std::strchr(text, ':');
    if (!colon || colon == text)
        return false;
    account.name.assign(text, colon);
    account.password = colon + 1;
    return true;
}

bool parseNumber(const char *text, long min, long max, long &value)
{
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= min && value <= max;
}

} // namespace

int main(int argc, char **argv)
{
    long cameras = 1, basePort = 0;
    vxsim::CameraConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        bool ok = true;
        if (option == "--grey") {
            config.grey = true;
            continue;
        }
        if (option == "--no-auth") {
            config.requireAuth = false;
            continue;
        }
        if (option == "--audio") {
            config.state.serverAudio = 1;
            continue;
        }
        if (option == "--no-text") {
            config.burnedInText = false;
            continue;
        }
        if (option == "--motion") {
            config.state.motionDetection = true;
            continue;
        }
        if (!value) {
            usage();
            return 2;
        }
        ++i;
        if (option == "--cameras") {
            ok = parseNumber(value, 1, 64, cameras);
        } else if (option == "--base-port") {
            ok = parseNumber(value, 0, 65535, basePort);
        } else if (option == "--rate") {
            ok = parseNumber(value, 1, 100, number);
            config.frameRate = static_cast<int>(number);
        } else if (option == "--resolution") {
            ok = parseNumber(value, 0, 7, number);
            config.state.resolution = static_cast<int>(number);
        } else if (option == "--motion-period") {
            ok = parseNumber(value, 0, 86400000, number);
            config.motionPeriodMs = static_cast<int>(number);
        } else if (option == "--admin") {
            ok = parseAccount(value, config.admin);
        } else if (option == "--user") {
            ok = parseAccount(value, config.users.emplace_back());
        } else if (option == "--version") {
            config.version = value;
        } else if (option == "--pictures") {
            std::string error;
            config.pictureFolder = vxsim::PictureFolder::load(value, &error);
            if (!config.pictureFolder) {
                std::fprintf(stderr, "varnex-sim: %s\n", error.c_str());
                return 2;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "varnex-sim: bad value for %s\n", option.c_str());
            usage();
            return 2;
        }
    }

    // Signals are taken by sigwait() below; every camera thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vxsim::SimServer server;
    for (long i = 0; i < cameras; ++i) {
        config.name = "Camera " + std::to_string(i + 1);
        server.addCamera(config);
    }
    if (!server.start(static_cast<uint16_t>(basePort))) {
        std::fprintf(stderr, "varnex-sim: cannot listen on the requested ports\n");
        return 1;
    }
    // The URLs carry no password: they are shown to a person.
    for (size_t i = 0; i < server.size(); ++i)
        std::printf("camera %zu: %s/\n", i + 1, server.camera(i).baseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
