// SPDX-License-Identifier: MIT
#include "CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace tavlin
{

bool EnsureCurlGlobal()
{
    // curl_global_init is not thread-safe; the first client of the process runs it for all.
    // It is never undone: the library stays loaded while any control may still hold handles.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

} // namespace tavlin
