# SPDX-License-Identifier: MIT
# The HTTP layer's parsers of outside input: URL splitting and redaction.
varnex_add_fuzzer(NAME fuzz_url SOURCES link/fuzz_url.cpp LIBS tavlin_link)
