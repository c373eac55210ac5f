// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tavlin
{

// FFmpeg's own log: its messages (which name the camera URL, password and all, when a
// connection fails) go through the link's logging category, every URL in them redacted.
class FfmpegLog
{
public:
    // Installs the log callback once per process; later calls do nothing. Any thread.
    static void Install();
    // `text` with the password of every "scheme://user:password@" URL in it hidden.
    static std::string Redact(std::string_view text);
};

} // namespace tavlin
