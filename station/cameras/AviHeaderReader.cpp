// SPDX-License-Identifier: MIT
#include "AviHeaderReader.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace
{

// The headers of our files fit in a few kilobytes and are read with one small read; other
// writers put more streams first, and a header not complete in the small read is read again
// with the large one.
constexpr qint64 kSmallReadBytes = 4 * 1024;
constexpr qint64 kHeaderReadBytes = 64 * 1024;

quint32 le32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

bool tagAt(const QByteArray &b, qsizetype at, const char *tag)
{
    return at >= 0 && at + 4 <= b.size() && std::memcmp(b.constData() + at, tag, 4) == 0;
}

struct Walk {
    std::optional<AviHeaderReader::VideoTiming> video;
    std::optional<AviHeaderReader::VideoTiming> main;
};

// Walks the chunks in [begin, end), descending into "hdrl" and "strl" lists.
void walk(const QByteArray &b, qsizetype begin, qsizetype end, Walk &found, int depth)
{
    qsizetype at = begin;
    while (at + 8 <= end && depth < 4) {
        const qsizetype size = qsizetype(le32(b, at + 4));
        const qsizetype body = at + 8;
        const qsizetype bodyEnd = std::min(body + size, end);
        if (tagAt(b, at, "LIST") && (tagAt(b, body, "hdrl") || tagAt(b, body, "strl"))) {
            walk(b, body + 4, bodyEnd, found, depth + 1);
        } else if (tagAt(b, at, "avih") && bodyEnd - body >= 20) {
            const quint32 microsPerFrame = le32(b, body);
            const quint32 frames = le32(b, body + 16);
            if (microsPerFrame > 0)
                found.main = AviHeaderReader::VideoTiming{frames, microsPerFrame, 1000000};
        } else if (tagAt(b, at, "strh") && bodyEnd - body >= 36 && tagAt(b, body, "vids") &&
                   !found.video) {
            found.video = AviHeaderReader::VideoTiming{le32(b, body + 32), le32(b, body + 20),
                                                       le32(b, body + 24)};
        } else if (tagAt(b, at, "LIST") && tagAt(b, body, "movi")) {
            return; // the pictures follow: no header past this point
        }
        at = body + size + (size & 1);
    }
}

} // namespace

namespace AviHeaderReader
{

namespace
{

Walk walkHeader(const QByteArray &b)
{
    Walk found;
    if (b.size() >= 12 && tagAt(b, 0, "RIFF") && tagAt(b, 8, "AVI "))
        walk(b, 12, b.size(), found, 0);
    return found;
}

} // namespace

std::optional<VideoTiming> parse(const QByteArray &b)
{
    const Walk found = walkHeader(b);
    if (found.video && found.video->rate > 0)
        return found.video;
    if (found.main && found.main->rate > 0)
        return found.main;
    return std::nullopt;
}

qint32 lengthSeconds(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The small read settles it when it holds the video stream header; otherwise the large
    // read decides, as the stream header may follow a large main header.
    std::optional<VideoTiming> timing;
    const QByteArray head = file.read(kSmallReadBytes);
    if (const Walk found = walkHeader(head); found.video && found.video->rate > 0)
        timing = found.video;
    else if (head.size() < kSmallReadBytes)
        timing = parse(head);
    else if (file.seek(0))
        timing = parse(file.read(kHeaderReadBytes));
    if (!timing)
        return 0;
    const double seconds = double(timing->length) * double(timing->scale) / double(timing->rate);
    return qint32(std::llround(seconds));
}

} // namespace AviHeaderReader
