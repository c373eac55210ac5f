# SPDX-License-Identifier: MIT
# The control's display: decode + paint against libjpeg-turbo alone (Google Benchmark), and the
# sixteen-camera measurement whose findings bench/RESULTS.md keeps under "## Vistrel display".
add_executable(shell_paint_bench shell/PaintBench.cpp)
target_link_libraries(shell_paint_bench PRIVATE tavlin_shell vxsim JPEG::JPEG benchmark::benchmark)
varnex_warnings(shell_paint_bench)

add_executable(shell_grid_measure shell/GridMeasure.cpp)
target_link_libraries(shell_grid_measure PRIVATE tavlin_shell vxsim Qt6::Widgets)
varnex_warnings(shell_grid_measure)
