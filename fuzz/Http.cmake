# SPDX-License-Identifier: MIT
# The HTTP layer's handling of outside input: URL splitting and redaction, and whole answers
# played to both clients by a scripted socket.
varnex_add_fuzzer(NAME fuzz_url SOURCES link/fuzz_url.cpp LIBS tavlin_link)
varnex_add_fuzzer(NAME fuzz_http_answer SOURCES link/fuzz_http_answer.cpp LIBS tavlin_link)
