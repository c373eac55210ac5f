# SPDX-License-Identifier: MIT
# varnex_add_fuzzer(NAME <fuzz_x> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target (clang only). fuzz/run.sh builds every one through `fuzz_all` and runs
# each for a bounded time.
function(varnex_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY VARNEX_FUZZERS ${F_NAME})
endfunction()
