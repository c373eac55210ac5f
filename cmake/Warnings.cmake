# SPDX-License-Identifier: MIT
# Warnings for our own targets only; third-party headers come in as system includes.
function(varnex_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wno-missing-field-initializers)
    if(VARNEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
