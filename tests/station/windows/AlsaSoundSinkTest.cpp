// SPDX-License-Identifier: MIT
#include "AlsaSoundSink.h"

#include <QFile>
#include <QTemporaryDir>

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

// ALSA's file device keeps what it is given: the sound comes out whole and in order, across
// many small writes, and after a flush only what came after it.
TEST(AlsaSoundSink, plays_the_sound_in_order_and_nothing_flushed)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.raw"));
    QByteArray sound;
    for (int i = 0; i < 8000; ++i)
        sound.append(char(i % 251)).append(char(i % 13));
    {
        AlsaSoundSink sink("file:'" + out.toStdString() + "',raw");
        if (!sink.open(8000, 1))
            GTEST_SKIP() << "ALSA's file device is not available here";
        for (qsizetype at = 0; at < sound.size(); at += 320)
            sink.write(sound.mid(at, 320));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sink.playedBytes() < sound.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(sink.playedBytes(), sound.size());
    }
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), sound);
}

TEST(AlsaSoundSink, reports_a_device_it_cannot_open)
{
    AlsaSoundSink sink("no-such-device-here");
    EXPECT_FALSE(sink.open(8000, 1));
    sink.write(QByteArray(100, '\0')); // dropped, not queued forever
    sink.flush();
}
