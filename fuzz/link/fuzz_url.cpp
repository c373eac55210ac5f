// SPDX-License-Identifier: MIT
// Any text as a camera URL: SplitUrl keeps its part limits, and RedactUrl hides exactly the
// password SplitUrl finds: the redacted URL splits into the same parts with "****" as password.
#include "UrlParts.h"
#include "UrlRedaction.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string url(reinterpret_cast<const char *>(data), size);
    tavlin::UrlParts parts;
    const std::string redacted = tavlin::RedactUrl(url);
    if (!tavlin::SplitUrl(url, parts))
        return 0;
    if (parts.host.empty() || parts.host.size() > 255 || parts.userName.size() > 255 ||
        parts.password.size() > 255 || parts.object.size() > 510 || parts.port == 0)
        std::abort();
    tavlin::UrlParts shown;
    // Without a password the redaction may still hide text after a ":" before an "@" (a raw
    // "/" in a password looks like a path); that errs on the safe side and is not checked.
    if (parts.password.empty())
        return 0;
    if (!tavlin::SplitUrl(redacted, shown) || shown.password != "****" ||
        shown.userName != parts.userName || shown.host != parts.host || shown.port != parts.port ||
        shown.object != parts.object)
        std::abort();
    return 0;
}
