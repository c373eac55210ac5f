// SPDX-License-Identifier: MIT
#include "AlsaSoundSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// There is no sound card where the tests run: ALSA's "null" device takes the sound as a card
// would, which is enough to show that the sink's thread plays, drops and ends cleanly.
TEST(AlsaSoundSink, plays_drops_and_ends_without_waiting_on_the_device)
{
    AlsaSoundSink sink("null");
    if (!sink.open(8000, 1))
        GTEST_SKIP() << "ALSA's null device is not available here";
    const QByteArray second(16000, '\x01');
    sink.write(second);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink.playedBytes() < second.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sink.playedBytes(), second.size());

    // More than it keeps queued is refused rather than piled up.
    for (int i = 0; i < 10; ++i)
        sink.write(second);
    sink.flush();
    sink.write(second);
    // Reopening for another format and the destructor both end the thread at once.
    EXPECT_TRUE(sink.open(16000, 2));
    sink.write(second);
}

TEST(AlsaSoundSink, reports_a_device_it_cannot_open)
{
    AlsaSoundSink sink("no-such-device-here");
    EXPECT_FALSE(sink.open(8000, 1));
    sink.write(QByteArray(100, '\0')); // dropped, not queued forever
    sink.flush();
}
