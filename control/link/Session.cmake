# SPDX-License-Identifier: MIT
# The stream session, frame intake and camera status reports.
target_sources(tavlin_link PRIVATE
    SessionHost.h
)
