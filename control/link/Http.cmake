# SPDX-License-Identifier: MIT
# The HTTP request layer: URL splitting and redaction, the request and stream clients on libcurl.
target_sources(tavlin_link PRIVATE
    CurlGlobal.cpp
    HttpAbortGate.cpp
    HttpOpen.cpp
    HttpRequestClient.cpp
    HttpResult.cpp
    HttpStreamClient.cpp
    HttpTransfer.cpp
    HttpUrlCache.cpp
    UrlParts.cpp
    UrlRedaction.cpp
)
