// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vxsim
{

// The camera's log: what was changed or done on it and by whom, newest last. It keeps only
// the latest kMaxEntries, as a camera's memory does, so a long demo run stays small.
class CameraLog
{
public:
    static constexpr size_t kMaxEntries = 64;

    // Adds "<camera time, UTC> <user> <what>"; an anonymous caller shows as "-".
    void add(long long cameraSeconds, std::string_view user, std::string_view what);
    // One "Entry = <line>\n" per entry, oldest first.
    std::string answer() const;
    size_t size() const { return m_entries.size(); }

private:
    std::deque<std::string> m_entries;
};

} // namespace vxsim
