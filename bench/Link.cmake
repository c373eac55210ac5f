# SPDX-License-Identifier: MIT
# The push-stream block parser against memcpy of the same bytes.
add_executable(bench_block_parser BlockParserBench.cpp)
target_link_libraries(bench_block_parser PRIVATE tavlin_link benchmark::benchmark)
target_compile_definitions(bench_block_parser PRIVATE
    VARNEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
varnex_warnings(bench_block_parser)
