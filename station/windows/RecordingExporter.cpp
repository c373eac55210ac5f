// SPDX-License-Identifier: MIT
#include "RecordingExporter.h"

#include "AviExportWriter.h"
#include "MatroskaExporter.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// The pictures of one recording that fall in the range.
struct Segment {
    std::unique_ptr<RecordingReader> reader;
    int first = 0;
    // With last below first the segment holds no pictures; count() is then 0.
    int last = -1;
    int count() const { return last - first + 1; }
};

bool isMatroska(const QString &path)
{
    // The suffix is compared without case, so "clip.MKV" counts.
    return QFileInfo(path).suffix().compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0;
}

std::vector<Segment> findSegments(const RecordingSpans &spans, qint64 from, qint64 to,
                                  const RecordingExporter::OpenReader &openReader, QString &error,
                                  int &leftOut)
{
    std::vector<Segment> segments;
    for (const RecordingSpan &span : spans) {
        const qint64 start = span.start.toMSecsSinceEpoch();
        // The loop stops at the first span starting after `to`, so the spans are expected in start
        // order.
        if (start > to)
            break;
        // A stream camera's pictures are not JPEG: they cannot go into the AVI file.
        if (isMatroska(span.path)) {
            // The span's start is already known to be at or before `to`, so only its end decides
            // whether it overlaps the range and counts as left out.
            if (span.end.toMSecsSinceEpoch() >= from)
                ++leftOut;
            continue;
        }
        // The end a span gives is only a hint: the reader knows where the pictures end.
        QString why;
        Segment s;
        s.reader = openReader(span.path, &why);
        if (!s.reader) {
            // Only the last failing recording's message is kept; that recording is skipped and the
            // others still go.
            error = span.path + QStringLiteral(": ") + why;
            continue;
        }
        const RecordingReader &r = *s.reader;
        int first = 0;
        // With the recording starting at 10:00:00.000, `from` at 10:00:01.500 and pictures at 0,
        // 1000 and 2000 ms, first stops at 2.
        while (first < r.pictureCount() && start + r.pictureTimeMs(first) < from)
            ++first;
        int last = r.pictureCount() - 1;
        while (last >= first && start + r.pictureTimeMs(last) > to)
            --last;
        // The range falls between two pictures or outside them.
        if (last < first)
            continue;
        s.first = first;
        s.last = last;
        segments.push_back(std::move(s));
    }
    return segments;
}

// The sound from sample `fromSample` up to `toSample` of the recording, padded with silence
// where the recording has less, or all silence where its sound does not fit the export.
QByteArray soundFor(RecordingReader &reader, const RecordingReader::SoundFormat &format,
                    qint64 fromSample, qint64 toSample)
{
    // Samples are turned into bytes with the export's format; an empty or reversed stretch gives
    // no sound.
    const qint64 bytes = (toSample - fromSample) * format.bytesPerSample();
    if (bytes <= 0)
        return {};
    const RecordingReader::SoundFormat own = reader.soundFormat();
    QByteArray out;
    // Only a recording with the export's rate and channel count gives its own sound; any other
    // gives silence.
    if (own.sampleRate == format.sampleRate && own.channels == format.channels)
        out = reader.sound(fromSample * format.bytesPerSample(), bytes);
    if (out.size() < bytes)
        out.append(QByteArray(int(bytes - out.size()), '\0'));
    return out;
}

} // namespace

bool RecordingExporter::exportsMatroska(const RecordingSpans &spans, const QDateTime &from,
                                        const QDateTime &to)
{
    for (const RecordingSpan &span : spans) {
        // The first span that overlaps the range decides the kind of the whole export.
        if (span.start > to)
            break;
        if (span.end >= from)
            return isMatroska(span.path);
    }
    return false;
}

bool RecordingExporter::pictureSize(const QByteArray &jpeg, int &width, int &height)
{
    const auto *b = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    // A JPEG must begin with the start-of-image marker FF D8.
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype at = 2;
    // Nine bytes are needed from a marker to reach a frame header's height and width.
    while (at + 9 <= n) {
        if (b[at] != 0xFF)
            return false;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's, hence the step of 2
        // + length below.
        const int length = b[at + 2] << 8 | b[at + 3];
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            height = b[at + 5] << 8 | b[at + 6];
            width = b[at + 7] << 8 | b[at + 8];
            return width > 0 && height > 0;
        }
        // A scan start means no frame header came before the image data; a length below 2 could
        // not move on.
        if (marker == 0xDA || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

RecordingExporter::Result RecordingExporter::exportRange(const RecordingSpans &spans,
                                                         const QDateTime &from, const QDateTime &to,
                                                         const QString &path,
                                                         const std::function<bool()> &cancelled,
                                                         const OpenReader &openReader)
{
    if (exportsMatroska(spans, from, to))
        return MatroskaExporter::exportRange(spans, from, to, path, cancelled);
    Result result;
    const OpenReader open = openReader ? openReader : OpenReader(&RecordingReader::open);
    QString readError;
    std::vector<Segment> segments =
        findSegments(spans, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), open, readError,
                     result.recordingsLeftOut);
    if (segments.empty()) {
        // The read error is reported only when no recording gave a picture.
        result.error = readError.isEmpty()
                           ? QStringLiteral("nothing was recorded between the two times")
                           : readError;
        return result;
    }

    AviExportWriter::Format format;
    // The size comes from the first picture in range; 640x480 is used when its header cannot be
    // read.
    if (!pictureSize(segments.front().reader->picture(segments.front().first), format.width,
                     format.height)) {
        format.width = 640;
        format.height = 480;
    }
    RecordingReader::SoundFormat sound;
    // The first recording that has sound sets the export's sound format.
    for (const Segment &s : segments) {
        if (s.reader->soundBytes() > 0) {
            sound = s.reader->soundFormat();
            break;
        }
    }
    format.soundRate = sound.sampleRate;
    format.soundChannels = sound.channels;

    AviExportWriter writer;
    if (!writer.open(path, format)) {
        result.error = writer.errorString();
        return result;
    }
    double seconds = 0;
    for (Segment &s : segments) {
        RecordingReader &r = *s.reader;
        const double frameSeconds = 1.0 / r.frameRate();
        for (int i = s.first; i <= s.last; ++i) {
            // A cancelled export returns with ok false and no error.
            if (cancelled && cancelled()) {
                writer.cancel();
                return result;
            }
            const QByteArray jpeg = r.picture(i);
            bool written = !jpeg.isEmpty() && writer.addPicture(jpeg);
            if (written && sound.sampleRate > 0) {
                // Each picture's own stretch of sound, counted in whole samples from the
                // recording's start so the pieces neither overlap nor leave gaps.
                const qint64 fromSample = r.pictureTimeMs(i) * sound.sampleRate / 1000;
                const qint64 toSample =
                    (i + 1 < r.pictureCount() ? r.pictureTimeMs(i + 1) : r.durationMs()) *
                    sound.sampleRate / 1000;
                written = writer.addSound(soundFor(r, sound, fromSample, toSample));
            }
            if (!written) {
                // An empty picture adds nothing to `seconds`, so the rate below stays true to what
                // was written.
                if (jpeg.isEmpty())
                    continue; // a picture the file no longer holds: the others still go
                writer.cancel();
                result.error = writer.errorString();
                return result;
            }
            // Each written picture adds its recording's own frame time.
            seconds += frameSeconds;
        }
    }
    if (writer.pictureCount() == 0) {
        writer.cancel();
        result.error = QStringLiteral("no picture could be read");
        return result;
    }
    // The rate is pictures over seconds: 50 pictures at 25 fps and 50 at 10 fps give 100 / 7,
    // about 14.3.
    if (!writer.finish(double(writer.pictureCount()) / seconds)) {
        result.error = writer.errorString();
        return result;
    }
    result.ok = true;
    result.pictures = writer.pictureCount();
    return result;
}
