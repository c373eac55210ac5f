# SPDX-License-Identifier: MIT
varnex_add_test(NAME link_command_tests
    SOURCES
        CameraCommandsTest.cpp
        CommandAnswersTest.cpp
        CommandParamTest.cpp
    LIBS tavlin_link vxsim
)
