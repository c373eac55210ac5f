# SPDX-License-Identifier: MIT
# The camera link: the push-stream block parser (frame cutting and status texts).
varnex_add_fuzzer(NAME fuzz_block_parser SOURCES link/fuzz_block_parser.cpp LIBS tavlin_link)
