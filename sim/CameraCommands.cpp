// SPDX-License-Identifier: MIT
#include "CameraCommands.h"

#include "CameraAccounts.h"
#include "NetworkServices.h"
#include "QueryParams.h"

#include <ctime>
#include <functional>
#include <map>

namespace vxsim::CameraCommands
{

namespace
{

using Params = QueryParams;

// Stores a setting and counts the change in counter A.
template <typename T> void store(CameraState &state, T &field, T value)
{
    // Repeating the current value counts nothing, so counter A moves only on a real change.
    if (field != value) {
        field = value;
        countChange(state);
    }
}

using Setter = std::function<bool(const Params &, CameraConfig &)>;

// key is captured as a pointer, so it must outlive the setter, as the literals in the table do;
// the member pointer picks which image value changes.
Setter imageSetter(const char *key, int ImageValues::*field)
{
    return [key, field](const Params &p, CameraConfig &c) {
        const auto value = p.number(key, 0, 255);
        // An absent or rejected value stores nothing and the setter returns false, which run turns
        // into 400.
        if (value)
            store(c.state, c.state.image.*field, static_cast<int>(*value));
        return value.has_value();
    };
}

// Each setting command: its parameter check and what it changes. False: a bad parameter.
const std::map<std::string, Setter, std::less<>> &setters()
{
    // Built once on first use and shared by every later call of run.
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
             const auto index = p.number("ResType", 0, 7);
             // The index must also be offered by this camera: ResType=2 passes only if the mask
             // has bit 3 (value 8), as resolutionBit maps it.
             if (!index || !(c.resolutionMask & resolutionBit(static_cast<int>(*index))))
                 return false;
             store(c.state, c.state.resolution, static_cast<int>(*index));
             return true;
         }},
        {"/ChangeCompressRatio.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto index = p.number("Ratio", 0, 4);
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
             const auto on = p.flag("Check");
             if (on)
                 store(c.state, c.state.userCheck, *on ? 1 : 0);
             return on.has_value();
         }},
        {"/SetMotionDetect.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto on = p.flag("Enable");
             if (on)
                 store(c.state, c.state.motionDetection, *on);
             return on.has_value();
         }},
        {"/ChangeAECFrequency.cgi",
         [](const Params &p, CameraConfig &c) {
             const std::string value = p.text("Frequency").value_or("");
             // Only these three spellings are accepted; Outdoor, 50 and 60 are stored as 0, 1 and
             // 2, and anything else is a 400 with nothing stored.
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
             const auto on = p.flag("Enable");
             if (on)
                 store(c.state, c.state.serverAudio, *on ? 1 : 0);
             return on.has_value();
         }},
        {"/SetActiveXState.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto mode = p.number("Rotate", 0, 4);
             if (mode)
                 store(c.state, c.state.rotation, static_cast<int>(*mode));
             return mode.has_value();
         }},
        {"/SetTime.cgi",
         [](const Params &p, CameraConfig &c) {
             const auto seconds = p.number("Sec1970", 0, 1LL << 40);
             const auto zone = p.number("TimeZone", -24 * 60, 24 * 60);
             // Both parameters are checked before anything changes.
             if (!seconds || !zone)
                 return false;
             // The clock is kept as an offset from the host clock, so the camera's time keeps
             // running: setting 1000 when the host reads 1500 stores -500.
             c.clockOffsetSeconds = *seconds - static_cast<long long>(std::time(nullptr));
             c.timeZone = static_cast<int>(*zone);
             // SetTime bypasses store and counter A and moves its own counter, which wraps from 99
             // to 0, even when the same time is set again.
             c.state.clockCounter = (c.state.clockCounter + 1) % 100;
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
    // Any other index maps to 0, which no mask test passes.
    return index >= 0 && index < 8 ? kBits[index] : 0;
}

Result refused(int status)
{
    // Any status not listed is named Error; refused(404) answers "404 Not Found" followed by a
    // newline.
    const char *reason = status == 400   ? "Bad Request"
                         : status == 401 ? "Unauthorized"
                         : status == 403 ? "Forbidden"
                         : status == 404 ? "Not Found"
                         : status == 409 ? "Conflict"
                                         : "Error";
    return Result{status, std::to_string(status) + " " + reason + "\n"};
}

void countChange(CameraState &state)
{
    // Wraps from 999999 back to 0.
    state.counterA = (state.counterA + 1) % 1000000;
}

void note(CameraConfig &config, const Caller &caller, std::string_view what)
{
    // Entries are stamped in camera time (host clock plus the SetTime offset), so the log follows
    // the time the camera was set to.
    config.log.add(static_cast<long long>(std::time(nullptr)) + config.clockOffsetSeconds,
                   caller.user, what);
}

std::optional<Result> run(const std::string &path, const std::string &query, CameraConfig &config,
                          const Caller &caller)
{
    // Name and time are answered before any role check, to every caller this function is given.
    if (path == "/GetName.cgi")
        return Result{200, "CameraName = " + config.name + "\n"};
    if (path == "/GetTime.cgi") {
        const long long now =
            static_cast<long long>(std::time(nullptr)) + config.clockOffsetSeconds;
        return Result{200, "Sec1970 = " + std::to_string(now) +
                               "\nTimeZone = " + std::to_string(config.timeZone) + "\n"};
    }
    const QueryParams params(query);
    // The account and network-service handlers see the request first; each returns nullopt for
    // paths it does not handle.
    if (auto result = CameraAccounts::run(path, params, config, caller))
        return result;
    if (auto result = NetworkServices::run(path, params, config, caller))
        return result;
    // Any signed-in user may read the log: the viewer control offers it to ordinary users.
    if (path == "/GetLog.cgi")
        return Result{200, config.log.answer()};
    const auto setter = setters().find(path);
    // An unknown path yields nullopt before the role check, so it is never reported as 401.
    if (setter == setters().end())
        return std::nullopt;
    if (!caller.administrator)
        return refused(401);
    // Every setter checks its parameters before storing, so a 400 leaves the camera's state as it
    // was.
    if (!setter->second(params, config))
        return refused(400);
    // "/ChangeBrightness.cgi" is logged as "ChangeBrightness".
    note(config, caller, std::string_view(path).substr(1, path.size() - 5));
    return Result{200, "OK\n"};
}

} // namespace vxsim::CameraCommands
