# SPDX-License-Identifier: MIT
# What the simulated cameras cost: encoding one picture, and sixteen cameras streaming at once.
add_executable(bench_sim_stream ${CMAKE_CURRENT_LIST_DIR}/sim/SimStreamBench.cpp)
target_link_libraries(bench_sim_stream PRIVATE vxsim benchmark::benchmark)
set_target_properties(bench_sim_stream PROPERTIES AUTOMOC OFF)
varnex_warnings(bench_sim_stream)
