// SPDX-License-Identifier: MIT
#include "CameraCommands.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <map>

namespace vxsim::CameraCommands
{

namespace
{

using Params = std::map<std::string, std::string, std::less<>>;

Params parseQuery(const std::string &query)
{
    Params params;
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            params[pair.substr(0, equals)] =
                equals == std::string::npos ? "" : pair.substr(equals + 1);
        pos = end + 1;
    }
    return params;
}

std::optional<long long> number(const Params &params, std::string_view key, long long min,
                                long long max)
{
    const auto it = params.find(key);
    if (it == params.end())
        return std::nullopt;
    long long value = 0;
    const char *first = it->second.data();
    const char *last = first + it->second.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<bool> flag(const Params &params, std::string_view key)
{
    const auto it = params.find(key);
    if (it == params.end())
        return std::nullopt;
    if (it->second == "true")
        return true;
    if (it->second == "false")
        return false;
    return std::nullopt;
}

// Stores a setting and counts the change in counter A, as the camera does for each setting.
template <typename T> void store(CameraState &state, T &field, T value)
{
    if (field != value) {
        field = value;
        state.counterA = (state.counterA + 1) % 1000000;
    }
}

using Setter = std::function<bool(const Params &, CameraConfig &)>;

Setter imageSetter(const char *key, int ImageValues::*field)
{
    return [key, field](const Params &p, CameraConfig &c) {
        const auto value = number(p, key, 0, 255);
        if (value)
            store(c.state, c.state.image.*field, static_cast<int>(*value));
        return value.has_value();
    };
}

// Each setting command: its parameter check and what it changes. False: a bad parameter.
const std::map<std::string, Setter, std::less<>> &setters()
{
    static const std::map<std::string, Setter, std::less<>> table = {
        {"/OpenCamera.cgi",
         [](const Params &, CameraConfig &c) {
             store(c.state, c.state.open, true);
             return true;
         }},
        {"/CloseCamera.cgi",
         [](const Params &, CameraConfig &c) {
             store(c.state, c.state.open, false);
             return true;
         }},
        {"/ChangeResolution.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto index = number(p, "ResType", 0, 7);
             if (!index || !(c.resolutionMask & resolutionBit(static_cast<int>(*index))))
                 return false;
             store(c.state, c.state.resolution, static_cast<int>(*index));
             return true;
         }},
        {"/ChangeCompressRatio.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto index = number(p, "Ratio", 0, 4);
             if (index)
                 store(c.state, c.state.quality, static_cast<int>(*index));
             return index.has_value();
         }},
        {"/ChangeBrightness.cgi", imageSetter("Brightness", &ImageValues::brightness)},
        {"/ChangeContrast.cgi", imageSetter("Contrast", &ImageValues::contrast)},
        {"/ChangeSaturation.cgi", imageSetter("Saturation", &ImageValues::saturation)},
        {"/ChangeHue.cgi", imageSetter("Hue", &ImageValues::hue)},
        {"/ChangeSharpness.cgi", imageSetter("Sharpness", &ImageValues::sharpness)},
        {"/SetUserCheck.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto on = flag(p, "Check");
             if (on)
                 store(c.state, c.state.userCheck, *on ? 1 : 0);
             return on.has_value();
         }},
        {"/SetMotionDetect.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto on = flag(p, "Enable");
             if (on)
                 store(c.state, c.state.motionDetection, *on);
             return on.has_value();
         }},
        {"/ChangeAECFrequency.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto it = p.find("Frequency");
             const std::string value = it == p.end() ? "" : it->second;
             const int frequency = value == "Outdoor" ? 0
                                   : value == "50"    ? 1
                                   : value == "60"    ? 2
                                                      : -1;
             if (frequency >= 0)
                 store(c.state, c.state.frequency, frequency);
             return frequency >= 0;
         }},
        {"/SetAudio.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto on = flag(p, "Enable");
             if (on)
                 store(c.state, c.state.serverAudio, *on ? 1 : 0);
             return on.has_value();
         }},
        {"/SetActiveXState.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto mode = number(p, "Rotate", 0, 4);
             if (mode)
                 store(c.state, c.state.rotation, static_cast<int>(*mode));
             return mode.has_value();
         }},
        {"/SetTime.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto seconds = number(p, "Sec1970", 0, 1LL << 40);
             const auto zone = number(p, "TimeZone", -24 * 60, 24 * 60);
             if (!seconds || !zone)
                 return false;
             c.clockOffsetSeconds = *seconds - static_cast<long long>(std::time(nullptr));
             c.timeZone = static_cast<int>(*zone);
             c.state.clockCounter = (c.state.clockCounter + 1) % 100;
             return true;
         }},
        {"/SetIP.cgi",
         [](const Params &p, CameraConfig &c) {
             // Only the name is kept: the simulated camera's address is the loopback port.
             const auto it = p.find("CameraName");
             if (it != p.end() && it->second != c.name) {
                 c.name = it->second;
                 c.state.nameCounter = (c.state.nameCounter + 1) % 100;
             }
             return true;
         }},
    };
    return table;
}

} // namespace

unsigned resolutionBit(int index)
{
    // The capability mask orders the sizes by area, not by index.
    static const unsigned kBits[8] = {1u << 2, 1u << 4, 1u << 3, 1u << 5,
                                      1u << 0, 1u << 1, 1u << 6, 1u << 7};
    return index >= 0 && index < 8 ? kBits[index] : 0;
}

std::optional<Result> run(const std::string &path, const std::string &query, CameraConfig &config,
                          bool administrator)
{
    if (path == "/GetName.cgi")
        return Result{200, "CameraName = " + config.name + "\n"};
    if (path == "/GetTime.cgi") {
        const long long now =
            static_cast<long long>(std::time(nullptr)) + config.clockOffsetSeconds;
        return Result{200, "Sec1970 = " + std::to_string(now) +
                               "\nTimeZone = " + std::to_string(config.timeZone) + "\n"};
    }
    const auto setter = setters().find(path);
    if (setter == setters().end())
        return std::nullopt;
    if (!administrator)
        return Result{401, "401 Unauthorized\n"};
    if (!setter->second(parseQuery(query), config))
        return Result{400, "400 Bad Request\n"};
    return Result{200, "OK\n"};
}

} // namespace vxsim::CameraCommands
