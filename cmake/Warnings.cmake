# SPDX-License-Identifier: MIT
# Warnings for our own targets only; third-party headers come in as system includes.
# varnex_warnings(<target>) gives one target the warnings; varnex_warnings_everywhere(DIRECTORY
# <dir>), called once every target exists, gives them to every compiled target in <dir> and below
# that has none yet (fuzz targets, tools, test helpers), so no target escapes them.
function(varnex_warnings target)
    get_target_property(done ${target} VARNEX_WARNINGS)
    if(done)
        return()
    endif()
    set_target_properties(${target} PROPERTIES VARNEX_WARNINGS ON)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wno-missing-field-initializers)
    if(VARNEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(varnex_warnings_everywhere)
    cmake_parse_arguments(W "" "DIRECTORY" "" ${ARGN})
    _varnex_targets_below(${W_DIRECTORY} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            varnex_warnings(${target})
        endif()
    endforeach()
endfunction()
