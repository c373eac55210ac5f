# SPDX-License-Identifier: MIT
# Camera audio: the ADPCM decoder, the ALSA output and the audio thread on the camera link.
target_sources(tavlin_media PRIVATE
    AudioOutput.cpp
    CameraAudio.cpp
    ImaAdpcmDecoder.cpp
)
target_link_libraries(tavlin_media PUBLIC tavlin_link)
