// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// Where the built-in player's sound goes: signed 16-bit little-endian PCM. The player calls it
// on the window thread and nothing here may block it; a test hands in one that only records.
class SoundSink
{
public:
    virtual ~SoundSink() = default;

    // Prepares for sound of this format; false when there is nowhere to play it (the player
    // then plays without sound).
    virtual bool open(int sampleRate, int channels) = 0;
    // Queues sound to play after what is queued.
    virtual void write(const QByteArray &pcm) = 0;
    // Drops what is queued and not yet heard (a pause, a seek, another speed).
    virtual void flush() = 0;
};
