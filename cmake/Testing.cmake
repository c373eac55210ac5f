# SPDX-License-Identifier: MIT
# varnex_add_test(NAME <exe> SOURCES <files...> LIBS <targets...> [MAIN core|widgets]
#                 [LABELS <labels...>])
# One GoogleTest executable; each TEST becomes its own CTest case. It links the shared test
# support (tests/support). MAIN picks the test main that makes a QCoreApplication (core) or a
# QApplication (widgets) before the tests run; without it GoogleTest's own main runs them.
function(varnex_add_test)
    cmake_parse_arguments(T "" "NAME;MAIN" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    varnex_warnings(${T_NAME})
    if(T_MAIN STREQUAL "core" OR T_MAIN STREQUAL "widgets")
        set(main varnex_test_main_${T_MAIN})
    elseif(NOT T_MAIN)
        set(main GTest::gtest_main)
    else()
        message(FATAL_ERROR "varnex_add_test(${T_NAME}): MAIN must be core or widgets")
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} varnex_test_support GTest::gtest
                                            GTest::gmock ${main})
    target_compile_definitions(${T_NAME} PRIVATE
        VARNEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    # An empty LABELS value would swallow the properties after it, so name it only when given.
    set(properties TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_LABELS)
        list(APPEND properties LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
