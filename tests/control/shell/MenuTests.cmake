# SPDX-License-Identifier: MIT
# The control's own menus and dialogs, driven without showing anything modal.
varnex_add_test(NAME shell_menu_tests
    SOURCES
        TestMain.cpp
        VistrelMenuTest.cpp
        RecordDialogTest.cpp
        SavePictureDialogTest.cpp
        VistrelUiTest.cpp
    LIBS tavlin_shell Qt6::Test)
