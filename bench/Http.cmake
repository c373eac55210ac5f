# SPDX-License-Identifier: MIT
# What a stream read costs: 2048-byte reads of a push stream over loopback, with the
# allocations they make (there should be none once the stream runs).
add_executable(link_http_bench
    ${CMAKE_CURRENT_LIST_DIR}/link/HttpStreamBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/control/link/TestHttpServer.cpp)
target_include_directories(link_http_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/control/link)
target_link_libraries(link_http_bench PRIVATE tavlin_link benchmark::benchmark)
set_target_properties(link_http_bench PROPERTIES AUTOMOC OFF)
varnex_warnings(link_http_bench)
