# SPDX-License-Identifier: MIT
# What the simulated cameras cost: encoding one picture, and sixteen cameras streaming at once.
add_executable(sim_stream_bench ${CMAKE_CURRENT_LIST_DIR}/sim/SimStreamBench.cpp)
target_link_libraries(sim_stream_bench PRIVATE vxsim benchmark::benchmark)
set_target_properties(sim_stream_bench PROPERTIES AUTOMOC OFF)
varnex_warnings(sim_stream_bench)
