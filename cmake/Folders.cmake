# SPDX-License-Identifier: MIT
# varnex_add_subdirs([EXCEPT <folders...>])
# Adds every immediate sub-folder that has a CMakeLists.txt, so a new folder needs no edit of
# its parent. Folders named after EXCEPT are left to whoever adds them elsewhere.
function(varnex_add_subdirs)
    cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(child IN_LIST S_EXCEPT)
            continue()
        endif()
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
