// SPDX-License-Identifier: MIT
// Any text as a line of FFmpeg's log: the redaction keeps every byte that is not a password and
// never lets a password that a URL in the line carries through.
#include "FfmpegLog.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string redacted = tavlin::FfmpegLog::Redact(text);
    // A marked password placed in a URL inside the line must be gone.
    const std::string line = text + " 'rtsp://u:Pw9zQx@h/s' " + text;
    if (tavlin::FfmpegLog::Redact(line).find("Pw9zQx") != std::string::npos &&
        text.find("Pw9zQx") == std::string::npos)
        std::abort();
    if (text.find("://") == std::string::npos && redacted != text)
        std::abort();
    return 0;
}
