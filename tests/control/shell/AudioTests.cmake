# SPDX-License-Identifier: MIT
# The control's camera audio against the simulator, with ALSA's default device made a file.
varnex_add_test(NAME shell_audio_tests
    SOURCES
        TestMain.cpp
        VistrelAudioTest.cpp
    LIBS tavlin_shell vxsim)
