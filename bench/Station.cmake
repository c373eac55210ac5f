# SPDX-License-Identifier: MIT
# The whole station against simulated cameras, against the same controls alone in a grid.
add_executable(station_bench ${CMAKE_CURRENT_LIST_DIR}/station/StationBench.cpp
                             ${PROJECT_SOURCE_DIR}/station/app/StationApp.cpp)
target_include_directories(station_bench PRIVATE ${PROJECT_SOURCE_DIR}/station/app)
target_link_libraries(station_bench PRIVATE varnex_windows varnex_cameras varnex_core)
add_dependencies(station_bench tavlin varnex_skin varnex_lang_file)
varnex_warnings(station_bench)

# The playback search over sixteen full recording folders, whose figures bench/RESULTS.md keeps
# under "## Playback search".
add_executable(station_playback_measure ${CMAKE_CURRENT_LIST_DIR}/station/PlaybackSearchMeasure.cpp)
target_link_libraries(station_playback_measure PRIVATE varnex_windows Qt6::Widgets)
target_compile_definitions(station_playback_measure PRIVATE
    VARNEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
varnex_warnings(station_playback_measure)

# The station's storage manager: one pass over sixteen camera folders of recordings.
add_executable(bench_station_storage ${CMAKE_CURRENT_LIST_DIR}/station/StorageManagerBench.cpp)
target_link_libraries(bench_station_storage PRIVATE varnex_cameras benchmark::benchmark)
varnex_warnings(bench_station_storage)
