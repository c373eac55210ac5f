# SPDX-License-Identifier: MIT
# The control's own menus and dialogs; a timer answers the modal ones.
varnex_add_test(NAME shell_menu_tests
    SOURCES
        TestMain.cpp
        VistrelMenuTest.cpp
        RecordDialogTest.cpp
        SavePictureDialogTest.cpp
        VistrelUiTest.cpp
        VistrelMenuCommandsTest.cpp
    LIBS tavlin_shell vxsim Qt6::Test)

# A control destroyed under each of its modal dialogs. Skipped under ThreadSanitizer: Qt's raster
# engine splits large fills (the dialog's frame, the container repainted where the control was)
# across Qt's own GUI thread pool, and Debian's Qt is not built for TSan, so the pool's internal
# hand-offs are invisible to it and show as races inside Qt. No thread of ours runs in these
# tests; the lifetimes they check are what the AddressSanitizer run sees.
varnex_add_test(NAME shell_dialog_lifetime_tests
    SOURCES
        TestMain.cpp
        VistrelDialogLifetimeTest.cpp
    LIBS tavlin_shell Qt6::Test
    LABELS no-thread)
