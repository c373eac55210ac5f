# SPDX-License-Identifier: MIT
# The stream session, frame intake and camera status reports.
target_sources(tavlin_link PRIVATE
    BlockParser.cpp
    CameraAnswer.cpp
    CameraTables.cpp
    CpuFeatures.cpp
    CookieStore.cpp
    FrameCutter.cpp
    GuiMailbox.cpp
    RequestClientTable.cpp
    SessionHost.h
    StatusBlock.cpp
    StatusPartFinder.cpp
    StatusRecord.cpp
    StreamSession.cpp
    StreamWorker.cpp
    ThreadList.cpp
    WaitAbortable.cpp
)
