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
        VistrelDialogLifetimeTest.cpp
    LIBS tavlin_shell vxsim Qt6::Test)
