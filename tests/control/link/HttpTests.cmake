# SPDX-License-Identifier: MIT
varnex_add_test(NAME link_http_tests
    SOURCES
        HttpRequestClientTest.cpp
        HttpStreamClientTest.cpp
        TestHttpServer.cpp
        UrlPartsTest.cpp
        UrlRedactionTest.cpp
    LIBS tavlin_link
)
