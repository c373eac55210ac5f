# SPDX-License-Identifier: MIT
# varnex_precompile_headers(DIRECTORY <dir>)
# Gives every C++ target of several sources defined in <dir> or below a precompiled header of the
# standard, Qt and GoogleTest headers most sources include, limited to what the target links,
# directly or through other targets. Without it every source parses them again (about two
# seconds a source that uses Qt widgets, three a test source): a third of a clean build. Call it
# once every target exists (at the end of the top-level CMakeLists.txt, after LinkGuard.cmake is
# included).
# A source that leans on the header for an include it lacks still builds here, but not with
# -DVARNEX_PCH=OFF: each source keeps including what it uses.
# ccache caches such sources only with CCACHE_SLOPPINESS=pch_defines,time_macros; without it
# they are compiled every time, correctly.

option(VARNEX_PCH "Precompile the headers most sources include" ON)

set(_varnex_pch_std <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map>
    <memory> <mutex> <optional> <string> <string_view> <thread> <vector>)
set(_varnex_pch_Qt6::Core <QByteArray> <QDateTime> <QDir> <QFile> <QObject> <QString>
    <QStringList> <QTimer>)
set(_varnex_pch_Qt6::Widgets <QApplication> <QComboBox> <QLabel> <QLineEdit> <QPainter>
    <QPushButton> <QWidget>)
set(_varnex_pch_GTest::gtest <gtest/gtest.h>)
set(_varnex_pch_GTest::gmock <gmock/gmock.h>)

function(varnex_precompile_headers)
    cmake_parse_arguments(P "" "DIRECTORY" "" ${ARGN})
    if(NOT VARNEX_PCH)
        return()
    endif()
    _varnex_targets_below(${P_DIRECTORY} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        # The header costs as much as a source or two to build: only targets with several
        # sources gain from it.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(count LESS 4)
            continue()
        endif()
        varnex_link_closure(${target} linked)
        set(headers ${_varnex_pch_std})
        foreach(library Qt6::Core Qt6::Widgets GTest::gtest GTest::gmock)
            if(library IN_LIST linked)
                list(APPEND headers ${_varnex_pch_${library}})
            endif()
        endforeach()
        foreach(header IN LISTS headers)
            target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
        endforeach()
    endforeach()
endfunction()
