# SPDX-License-Identifier: MIT
# CPU of the camera audio thread while it plays a stream from the simulator.
add_executable(media_audio_cpu ${CMAKE_CURRENT_LIST_DIR}/media/AudioCpuMeasure.cpp)
target_link_libraries(media_audio_cpu PRIVATE tavlin_media vxsim Qt6::Core)
varnex_warnings(media_audio_cpu)
