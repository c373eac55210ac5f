# SPDX-License-Identifier: MIT
# The whole station against simulated cameras, against the same controls alone in a grid.
add_executable(station_bench ${CMAKE_CURRENT_LIST_DIR}/station/StationBench.cpp
                             ${PROJECT_SOURCE_DIR}/station/app/StationApp.cpp)
target_include_directories(station_bench PRIVATE ${PROJECT_SOURCE_DIR}/station/app)
target_link_libraries(station_bench PRIVATE varnex_windows varnex_cameras varnex_core)
add_dependencies(station_bench tavlin varnex_skin varnex_lang_file)
varnex_warnings(station_bench)
