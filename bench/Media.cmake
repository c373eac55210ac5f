# SPDX-License-Identifier: MIT
# Memory and CPU of AVI recording against ffmpeg's stream copy; writes its findings as the
# "## AVI writer" section that bench/RESULTS.md keeps.
add_executable(media_avi_bench media/AviRecordingBench.cpp)
target_link_libraries(media_avi_bench PRIVATE tavlin_media JPEG::JPEG Qt6::Core)
varnex_warnings(media_avi_bench)

# Decoding time of camera pictures (Google Benchmark).
add_executable(media_decode_bench media/JpegDecodeBench.cpp)
target_link_libraries(media_decode_bench PRIVATE tavlin_media JPEG::JPEG benchmark::benchmark
                                                 benchmark::benchmark_main)
varnex_warnings(media_decode_bench)
