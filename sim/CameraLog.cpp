// SPDX-License-Identifier: MIT
#include "CameraLog.h"

#include <ctime>

namespace vxsim
{

// The stamp starts as all zeros and is replaced only when gmtime_r can split the camera's seconds,
// so a time outside the platform's range still gives a full-width stamp instead of an empty one.
void CameraLog::add(long long cameraSeconds, std::string_view user, std::string_view what)
{
    const auto seconds = static_cast<std::time_t>(cameraSeconds);
    std::tm parts{};
    char stamp[32] = "0000-00-00 00:00:00";
    if (gmtime_r(&seconds, &parts))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    std::string entry = stamp;
    entry += ' ';
    entry += user.empty() ? std::string_view("-") : user;
    entry += ' ';
    entry += what;
    m_entries.push_back(std::move(entry));
    // Trimming after the push keeps at most kMaxEntries lines: the 65th add drops the oldest
    // entry, so answer() then starts one entry later.
    if (m_entries.size() > kMaxEntries)
        m_entries.pop_front();
}

// One line per entry in deque order, oldest first; an empty log gives an empty string.
std::string CameraLog::answer() const
{
    std::string text;
    for (const std::string &entry : m_entries)
        text += "Entry = " + entry + "\n";
    return text;
}

} // namespace vxsim
