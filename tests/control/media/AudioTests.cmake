# SPDX-License-Identifier: MIT
# Camera audio: the ADPCM decoder against ffmpeg's encoder, the audio thread against the
# simulator with ALSA's file plugin as the sound device, camera sound in AVI files.
varnex_add_test(NAME media_audio_tests
    SOURCES
        CameraAudioTest.cpp
        ImaAdpcmDecoderTest.cpp
        TestJpeg.cpp
    LIBS tavlin_media vxsim Qt6::Core JPEG::JPEG)
