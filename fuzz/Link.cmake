# SPDX-License-Identifier: MIT
# The camera link: the push-stream block parser (frame cutting and status texts), the parsers of
# the command answers, and the cookie file and texts.
varnex_add_fuzzer(NAME fuzz_block_parser SOURCES link/fuzz_block_parser.cpp LIBS tavlin_link)
varnex_add_fuzzer(NAME fuzz_command_answers SOURCES link/fuzz_command_answers.cpp LIBS tavlin_link)
varnex_add_fuzzer(NAME fuzz_cookie_text SOURCES link/fuzz_cookie_text.cpp LIBS tavlin_link)
