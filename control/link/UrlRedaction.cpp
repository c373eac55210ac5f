// SPDX-License-Identifier: MIT
#include "UrlRedaction.h"

#include "CameraUrl.h"

namespace tavlin
{

std::string RedactUrl(std::string_view url)
{
    return redactedUrl(url);
}

} // namespace tavlin
