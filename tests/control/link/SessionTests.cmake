# SPDX-License-Identifier: MIT
varnex_add_test(NAME link_session_tests
    SOURCES
        BlockParserTest.cpp
        CameraAnswerTest.cpp
        CameraTablesTest.cpp
        CookieStoreTest.cpp
        GuiMailboxTest.cpp
        StatusRecordTest.cpp
        StreamSessionTest.cpp
        TestHttpServer.cpp
        ThreadListTest.cpp
        WaitAbortableTest.cpp
    LIBS tavlin_link vxsim
)
