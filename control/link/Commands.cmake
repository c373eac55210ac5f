# SPDX-License-Identifier: MIT
# The camera command set.
target_sources(tavlin_link PRIVATE
    CameraCommands.cpp
    CommandAnswers.cpp
    CommandCore.cpp
    CommandHost.h
    CommandParam.cpp
    SecretText.cpp
)
