# SPDX-License-Identifier: MIT
# The station core: the configuration INI reading and the schedule list.
varnex_add_fuzzer(NAME fuzz_config_ini SOURCES core/fuzz_config_ini.cpp LIBS varnex_core)
varnex_add_fuzzer(NAME fuzz_schedule_list SOURCES core/fuzz_schedule_list.cpp LIBS varnex_core)
