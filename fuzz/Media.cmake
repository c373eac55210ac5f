# SPDX-License-Identifier: MIT
# Media: the JPEG decoder and the AVI writer's picture size search, on camera pictures.
varnex_add_fuzzer(NAME fuzz_jpeg_decoder SOURCES media/fuzz_jpeg_decoder.cpp LIBS tavlin_media)
