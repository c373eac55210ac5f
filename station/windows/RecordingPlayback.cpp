// SPDX-License-Identifier: MIT
#include "RecordingPlayback.h"

#include <algorithm>

RecordingPlayback::RecordingPlayback(std::unique_ptr<SoundSink> sound, PlaybackClock::Now now,
                                     OpenReader openReader, QObject *parent)
    : QObject(parent), m_sound(std::move(sound)), m_openReader(std::move(openReader)),
      m_clock(std::move(now))
{
    // An empty opener falls back to the library's own, so m_openReader can always be called.
    if (!m_openReader)
        m_openReader = &RecordingReader::open;
    m_timer.setSingleShot(true);
    // At 8x a picture is due every 12 ms: a coarse timer would skip every other one.
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is single-shot: each advance calls scheduleTick, which starts it again with the
    // wait until the next picture is due.
    connect(&m_timer, &QTimer::timeout, this, &RecordingPlayback::advance);
}

RecordingPlayback::~RecordingPlayback() = default;

qint64 RecordingPlayback::spanStartMs(int span) const
{
    return m_spans[span].start.toMSecsSinceEpoch();
}

qint64 RecordingPlayback::pictureMs(int picture) const
{
    // This needs an open reader for m_spanIndex; the picture's offset within its recording is
    // added to the recording's start.
    return spanStartMs(m_spanIndex) + m_reader->pictureTimeMs(picture);
}

qint64 RecordingPlayback::currentEndMs() const
{
    return spanStartMs(m_spanIndex) + m_reader->durationMs();
}

QDateTime RecordingPlayback::pictureTime() const
{
    if (!m_reader || m_pictureIndex < 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(pictureMs(m_pictureIndex));
}

void RecordingPlayback::load(const RecordingSpans &spans, const QDateTime &from)
{
    // Sound from the previous recordings is flushed first, so none of it plays over the new ones.
    stopSound();
    m_timer.stop();
    m_spans = spans;
    m_reader.reset();
    m_spanIndex = -1;
    m_pictureIndex = -1;
    m_picture = QImage();
    m_lastError.clear();
    setEnded(false);
    if (m_spans.isEmpty())
        return;
    // The clock is stopped before locating, so play() starts it from the new position and not from
    // the old one.
    m_clock.stop();
    const qint64 shown = locate(from.toMSecsSinceEpoch());
    if (shown < 0) {
        // This is past the end: if any recording opened, the clock rests on the last picture
        // shown, which is where stepBack and play carry on from.
        if (m_reader)
            m_clock.setPositionMs(pictureMs(m_pictureIndex));
        setEnded(true);
        emit stateChanged();
        return;
    }
    m_clock.setPositionMs(shown);
    play();
}

bool RecordingPlayback::openSpan(int span)
{
    // Asking again for the open recording keeps its reader and its picture index, so nothing is
    // decoded twice.
    if (span == m_spanIndex && m_reader)
        return true;
    QString error;
    std::unique_ptr<RecordingReader> reader = m_openReader(m_spans[span].path, &error);
    // On failure the current reader and span stay as they were; only the reason is kept, for
    // lastError.
    if (!reader) {
        m_lastError = m_spans[span].path + QStringLiteral(": ") + error;
        return false;
    }
    m_reader = std::move(reader);
    m_spanIndex = span;
    m_pictureIndex = -1;
    return true;
}

bool RecordingPlayback::openNextReadable(int from)
{
    for (int span = from; span < m_spans.size(); ++span) {
        if (openSpan(span))
            return true;
    }
    return false;
}

qint64 RecordingPlayback::locate(qint64 position)
{
    // The last recording that started at or before the position; before the first, the first.
    const auto after = std::upper_bound(
        m_spans.cbegin(), m_spans.cend(), position,
        [](qint64 at, const RecordingSpan &span) { return at < span.start.toMSecsSinceEpoch(); });
    // Example: recordings start at 10:00 and 10:05 and the position is 10:03. upper_bound finds
    // the 10:05 one (index 1), so the span is 0. At 09:59 it finds index 0, and -1 is raised to 0.
    int span = std::max(0, int(after - m_spans.cbegin()) - 1);
    if (!openNextReadable(span))
        return -1;
    // A position before the recording's start, in a gap or before the first recording, moves on to
    // that start; this is how a gap is skipped.
    position = std::max(position, spanStartMs(m_spanIndex));
    // Past the end of this recording: on to the next, over the gap between them.
    // A recording that cannot be opened leaves the current one as it was.
    while (position >= currentEndMs()) {
        if (!openNextReadable(m_spanIndex + 1)) {
            // Nothing readable follows, so the last picture of the last readable recording stays
            // shown and the caller learns that the end has been reached.
            showPicture(m_reader->pictureCount() - 1);
            return -1;
        }
        position = std::max(position, spanStartMs(m_spanIndex));
    }
    // The last picture at or before the position.
    int low = 0;
    int high = m_reader->pictureCount() - 1;
    const qint64 offset = position - spanStartMs(m_spanIndex);
    while (low < high) {
        // The middle rounds up, so `low = middle` always moves on. Example: picture times 0, 40
        // and 80 ms with offset 50. The middle is 1 (40 ≤ 50), so low is 1; then the middle is 2
        // (80 > 50), so high is 1, and picture 1 is shown.
        const int middle = (low + high + 1) / 2;
        if (m_reader->pictureTimeMs(middle) <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    showPicture(low);
    return position;
}

void RecordingPlayback::showPicture(int index)
{
    // The same index decodes nothing and emits nothing, so advance can call this on every tick.
    if (index == m_pictureIndex)
        return;
    m_pictureIndex = index;
    // A damaged picture leaves the one before it on screen rather than a blank.
    if (QImage decoded = m_reader->image(index, m_decoder, m_fit); !decoded.isNull())
        m_picture = std::move(decoded);
    // The signal comes even when decoding failed, because the index changed and pictureTime moved
    // with it.
    emit pictureChanged();
}

void RecordingPlayback::setPictureFit(QSize fit)
{
    // Shown larger than decoded: fitting the view, its shape kept, it is wider or taller.
    const QSize onScreen = m_picture.size().scaled(fit, Qt::KeepAspectRatio);
    const bool tooSmall =
        !m_picture.isNull() && fit.isValid() &&
        (onScreen.width() > m_picture.width() || onScreen.height() > m_picture.height());
    m_fit = fit;
    if (tooSmall && m_reader && m_pictureIndex >= 0) {
        const int shown = m_pictureIndex;
        // The index is reset so that showPicture does not return early on the same index.
        m_pictureIndex = -1;
        showPicture(shown);
    }
}

void RecordingPlayback::play()
{
    if (!m_reader)
        return;
    if (m_ended) {
        setEnded(false);
        // Playing after the end starts again at the first recording.
        m_clock.setPositionMs(std::max<qint64>(0, locate(spanStartMs(0))));
    }
    m_clock.start();
    // advance shows the picture at the clock's position, feeds sound and starts the timer; without
    // this call nothing would move until a tick.
    advance();
    emit stateChanged();
}

void RecordingPlayback::pause()
{
    m_timer.stop();
    m_clock.stop();
    // The queued sound is flushed, so resuming does not first play what was queued before the
    // pause.
    stopSound();
    emit stateChanged();
}

void RecordingPlayback::setSpeed(double speed)
{
    // Sound is queued only at speed 1, so whatever was queued at the old speed is dropped before
    // the change.
    stopSound();
    m_clock.setSpeed(speed);
    if (isPlaying())
        advance();
    emit stateChanged();
}

void RecordingPlayback::stepForward()
{
    if (!m_reader)
        return;
    pause();
    // This moves within the recording, or else to the first picture of the next readable one; when
    // there is none, it stays paused on the last picture.
    if (m_pictureIndex + 1 < m_reader->pictureCount()) {
        showPicture(m_pictureIndex + 1);
    } else {
        if (!openNextReadable(m_spanIndex + 1))
            return;
        showPicture(0);
    }
    // The clock moves to the stepped picture, so play carries on from it.
    m_clock.setPositionMs(pictureMs(m_pictureIndex));
}

void RecordingPlayback::stepBack()
{
    if (!m_reader)
        return;
    pause();
    setEnded(false);
    if (m_pictureIndex > 0) {
        showPicture(m_pictureIndex - 1);
    } else {
        int span = m_spanIndex - 1;
        // Earlier recordings that cannot be opened are passed over, going backwards.
        while (span >= 0 && !openSpan(span))
            --span;
        if (span < 0)
            return;
        showPicture(m_reader->pictureCount() - 1);
    }
    m_clock.setPositionMs(pictureMs(m_pictureIndex));
}

void RecordingPlayback::seek(const QDateTime &at)
{
    if (m_spans.isEmpty())
        return;
    stopSound();
    setEnded(false);
    const qint64 shown = locate(at.toMSecsSinceEpoch());
    // No recording could be opened: there is nothing to show or to position the clock on.
    if (!m_reader)
        return;
    if (shown < 0) {
        m_clock.setPositionMs(pictureMs(m_pictureIndex));
        m_timer.stop();
        m_clock.stop();
        setEnded(true);
        emit stateChanged();
        return;
    }
    m_clock.setPositionMs(shown);
    // While paused, the picture is only shown; while playing, advance sets the timer to the new
    // position.
    if (isPlaying())
        advance();
}

void RecordingPlayback::advance()
{
    // A tick can still arrive after a pause, and it then does nothing.
    if (!m_reader || !isPlaying())
        return;
    const qint64 position = m_clock.positionMs();
    const int spanBefore = m_spanIndex;
    const qint64 shown = locate(position);
    if (shown < 0) {
        m_timer.stop();
        m_clock.stop();
        m_clock.setPositionMs(pictureMs(m_pictureIndex));
        stopSound();
        setEnded(true);
        emit stateChanged();
        return;
    }
    if (shown != position)
        m_clock.setPositionMs(shown); // a gap between recordings skipped
    // The next recording's sound follows what is queued of this one's end: nothing to drop.
    if (m_spanIndex != spanBefore)
        m_soundUntilMs = -1;
    feedSound();
    scheduleTick();
}

void RecordingPlayback::scheduleTick()
{
    const qint64 next = m_pictureIndex + 1 < m_reader->pictureCount()
                            ? pictureMs(m_pictureIndex + 1)
                            : currentEndMs();
    // The wait is at least 1 ms, so a picture already due fires at once, and at most kMaxTickMs,
    // so a long last picture or a gap still has the clock looked at every 250 ms.
    const qint64 wait = std::clamp<qint64>(m_clock.realMsUntil(next), 1, kMaxTickMs);
    m_timer.start(int(wait));
}

void RecordingPlayback::feedSound()
{
    // There is no sound at any speed but 1.
    if (!m_sound || m_clock.speed() != 1.0)
        return;
    const RecordingReader::SoundFormat format = m_reader->soundFormat();
    if (format.sampleRate <= 0 || m_reader->soundBytes() == 0)
        return;
    // The sink is opened again only when the format changes; a failed open stays unusable until
    // another format comes.
    if (format.sampleRate != m_soundOpenFor.sampleRate ||
        format.channels != m_soundOpenFor.channels) {
        m_soundOpenFor = format;
        m_soundUsable = m_sound->open(format.sampleRate, format.channels);
    }
    if (!m_soundUsable)
        return;
    const qint64 position = m_clock.positionMs();
    // Sound never runs past this recording's end. Example: at 5000 ms with the end at 5200 ms, the
    // target is 5200, not 5300.
    const qint64 target = std::min(position + kSoundLeadMs, currentEndMs());
    if (m_soundUntilMs < position)
        m_soundUntilMs = position; // a fresh start, or the sound fell behind: catch up
    if (target <= m_soundUntilMs)
        return;
    const qint64 start = spanStartMs(m_spanIndex);
    const auto toByte = [&format, start](qint64 ms) {
        // Example: 1000 ms after the recording's start at 8000 Hz gives sample 8000, then times
        // bytesPerSample for the byte offset.
        const qint64 sample = (ms - start) * format.sampleRate / 1000;
        return sample * format.bytesPerSample();
    };
    const qint64 from = toByte(m_soundUntilMs);
    m_sound->write(m_reader->sound(from, toByte(target) - from));
    m_soundUntilMs = target;
}

void RecordingPlayback::stopSound()
{
    // The sink is flushed only when something was queued.
    if (m_sound && m_soundUntilMs >= 0)
        m_sound->flush();
    m_soundUntilMs = -1;
}

void RecordingPlayback::setEnded(bool ended)
{
    m_ended = ended;
}
