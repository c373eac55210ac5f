// SPDX-License-Identifier: MIT
#pragma once

#include "JpegPictureDecoder.h"
#include "PlaybackClock.h"
#include "RecordingReader.h"
#include "RecordingSpan.h"
#include "SoundSink.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Plays one camera's recordings one after the other as one stretch of time: the picture shown
// is the last one recorded at or before the clock's position, the gaps between recordings are
// skipped, and the sound (at normal speed only) is queued a little ahead of the pictures.
// Pictures are read and decoded on the window thread as they are due; at higher speeds the
// pictures the clock passes between two timer ticks are not decoded at all.
//
// Window thread only. No widget: the player widget shows what it tells.
class RecordingPlayback : public QObject
{
    Q_OBJECT
public:
    using OpenReader =
        std::function<std::unique_ptr<RecordingReader>(const QString &path, QString *error)>;

    // Sound is queued this far ahead of the picture shown.
    static constexpr qint64 kSoundLeadMs = 300;
    // The timer looks at the clock at least this often while playing.
    static constexpr int kMaxTickMs = 250;

    // `sound` may be null (no sound); `now` drives the playback clock (the system's steady
    // clock when empty); `openReader` opens recordings (RecordingReader::open when empty).
    explicit RecordingPlayback(std::unique_ptr<SoundSink> sound, PlaybackClock::Now now = {},
                               OpenReader openReader = {}, QObject *parent = nullptr);
    ~RecordingPlayback() override;

    // Shows the picture recorded at `from` (or the next one recorded after it) and plays on.
    // Spans must be in time order. Recordings that cannot be read are passed over.
    void load(const RecordingSpans &spans, const QDateTime &from);
    void play();
    void pause();
    bool isPlaying() const { return m_clock.isRunning(); }
    // Reached the end of the last recording.
    bool hasEnded() const { return m_ended; }

    // ½, 1, 2, 4 or 8 times as fast as recorded; sound only at 1.
    void setSpeed(double speed);
    double speed() const { return m_clock.speed(); }

    // One picture on or back, across recordings; pauses.
    void stepForward();
    void stepBack();
    // Shows the picture at `at` (or the next one recorded after it); keeps playing or paused.
    void seek(const QDateTime &at);

    // The size the pictures are shown at (device pixels): larger ones may be decoded smaller,
    // which costs less. An empty size: as recorded.
    // A picture on screen that was decoded smaller than the new size is decoded again.
    void setPictureFit(QSize fit);

    // Shows the picture the clock has reached, moving on to the next recording at the end of
    // one; the timer calls it while playing.
    void advance();

    const RecordingSpans &spans() const { return m_spans; }
    bool isLoaded() const { return m_reader != nullptr; }
    int spanIndex() const { return m_spanIndex; }
    int pictureIndex() const { return m_pictureIndex; }
    // When the picture shown was recorded.
    QDateTime pictureTime() const;
    QImage picture() const { return m_picture; }
    // The reason the last recording that could not be read was passed over; "" when none.
    QString lastError() const { return m_lastError; }

signals:
    // Another picture is shown.
    void pictureChanged();
    // Playing, paused, speed or end changed.
    void stateChanged();

private:
    qint64 spanStartMs(int span) const;
    qint64 pictureMs(int picture) const;
    qint64 currentEndMs() const;
    bool openSpan(int span);
    bool openNextReadable(int from);
    // Makes the recording and picture at `position` current; returns the position shown (a
    // gap skipped moves it on), or -1 past the end.
    qint64 locate(qint64 position);
    void showPicture(int index);
    void feedSound();
    void stopSound();
    void scheduleTick();
    void setEnded(bool ended);

    std::unique_ptr<SoundSink> m_sound;
    OpenReader m_openReader;
    PlaybackClock m_clock;
    QTimer m_timer;
    JpegPictureDecoder m_decoder;

    RecordingSpans m_spans;
    int m_spanIndex = -1;
    std::unique_ptr<RecordingReader> m_reader;
    int m_pictureIndex = -1;
    QImage m_picture;
    QSize m_fit;
    bool m_ended = false;
    QString m_lastError;

    RecordingReader::SoundFormat m_soundOpenFor; // the format the sink was opened for
    bool m_soundUsable = false;
    qint64 m_soundUntilMs = -1; // sound queued up to here, in recorded time; -1: none
};
