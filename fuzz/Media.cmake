# SPDX-License-Identifier: MIT
# Media: the JPEG decoder and the AVI writer's picture size search, on camera pictures, and the
# ADPCM decoder on camera audio.
varnex_add_fuzzer(NAME fuzz_jpeg_decoder SOURCES media/fuzz_jpeg_decoder.cpp LIBS tavlin_media)
varnex_add_fuzzer(NAME fuzz_adpcm_decoder SOURCES media/fuzz_adpcm_decoder.cpp LIBS tavlin_media)
