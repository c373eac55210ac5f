// SPDX-License-Identifier: MIT
#include "AviRecordingReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The headers of an AVI file fit in this many bytes; ours take 2048.
constexpr qint64 kMaxHeaderListBytes = 1024 * 1024;
// Our writer's header block: with its "movi" list left as zeros (a recording in progress) the
// pictures still start here.
constexpr qint64 kOwnHeaderBytes = 2048;
// A picture larger than this is not a camera picture but a damaged length.
constexpr qint64 kMaxChunkBytes = 64 * 1024 * 1024;

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

bool isTag(const char *p, const char *tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Chunk ids of a stream's data: two digits, then "db"/"dc" (pictures) or "wb" (sound).
bool isDataTag(const char *p)
{
    return p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9';
}
bool isPictureTag(const char *p)
{
    return isDataTag(p) && p[2] == 'd' && (p[3] == 'b' || p[3] == 'c');
}
bool isSoundTag(const char *p)
{
    return isDataTag(p) && p[2] == 'w' && p[3] == 'b';
}
int streamOf(const char *p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

} // namespace

struct AviRecordingReader::Layout {
    qint64 moviStart = -1; // the "movi" tag: index offsets count from here
    qint64 moviEnd = 0;    // the end of the list's data, within the file
    qint64 indexStart = -1;
    qint64 indexBytes = 0;
    int videoStream = -1;
    int soundStream = -1;
};

std::unique_ptr<AviRecordingReader> AviRecordingReader::open(const QString &path, QString *error)
{
    std::unique_ptr<AviRecordingReader> reader(new AviRecordingReader);
    reader->m_file.setFileName(path);
    if (!reader->m_file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = reader->m_file.errorString();
        return nullptr;
    }
    reader->m_fileSize = reader->m_file.size();
    Layout layout;
    if (!reader->readHeaders(layout, error))
        return nullptr;
    if (!reader->readIndex(layout))
        reader->walkChunks(layout);
    if (reader->m_pictures.empty()) {
        if (error != nullptr)
            *error = QStringLiteral("the recording holds no picture");
        return nullptr;
    }
    return reader;
}

bool AviRecordingReader::readAt(qint64 offset, char *out, qint64 size)
{
    return offset >= 0 && offset + size <= m_fileSize && m_file.seek(offset) &&
           m_file.read(out, size) == size;
}

bool AviRecordingReader::readHeaders(Layout &layout, QString *error)
{
    char head[12];
    if (!readAt(0, head, 12)) {
        if (error != nullptr)
            *error = QStringLiteral("the file is too short for a recording");
        return false;
    }
    if (!isTag(head, "RIFF") || !isTag(head + 8, "AVI ")) {
        // Our recordings get their headers when they are complete; before that the block is
        // zeros and the pictures follow it.
        char first[4];
        if (std::all_of(head, head + 12, [](char c) { return c == 0; }) &&
            readAt(kOwnHeaderBytes, first, 4) && isPictureTag(first)) {
            layout.moviStart = kOwnHeaderBytes - 4;
            layout.moviEnd = m_fileSize;
            return true;
        }
        if (error != nullptr)
            *error = QStringLiteral("not an AVI file");
        return false;
    }
    // The RIFF size is not trusted: a file cut short claims more than it has.
    qint64 at = 12;
    char chunk[12];
    while (at + 8 <= m_fileSize && readAt(at, chunk, std::min<qint64>(12, m_fileSize - at))) {
        const qint64 size = le32(chunk + 4);
        const bool isList = isTag(chunk, "LIST") && at + 12 <= m_fileSize;
        if (isList && isTag(chunk + 8, "hdrl") && size <= kMaxHeaderListBytes) {
            QByteArray list(int(std::min(size, m_fileSize - at - 8)), Qt::Uninitialized);
            if (readAt(at + 8, list.data(), list.size()))
                readStreamList(list, -1, layout);
        } else if (isList && isTag(chunk + 8, "movi")) {
            layout.moviStart = at + 8;
            // A list whose size was never written (zero) or runs past the end: to the end.
            const qint64 end = at + 8 + size;
            layout.moviEnd = (size < 4 || end > m_fileSize) ? m_fileSize : end;
        } else if (isTag(chunk, "idx1")) {
            layout.indexStart = at + 8;
            layout.indexBytes = std::min(size, m_fileSize - at - 8);
        }
        if (layout.moviStart >= 0 && layout.moviEnd == m_fileSize)
            break; // nothing trustworthy follows a list that runs to the end
        at += 8 + size + (size & 1);
    }
    if (layout.moviStart < 0) {
        if (error != nullptr)
            *error = QStringLiteral("the AVI file has no pictures list");
        return false;
    }
    return true;
}

// Walks a "hdrl" list's body (from its "hdrl" tag), or a "strl" list's body for stream
// `streamIndex`: the stream types, the video rate and the sound format.
void AviRecordingReader::readStreamList(const QByteArray &list, int streamIndex, Layout &layout)
{
    const char *b = list.constData();
    const qint64 end = list.size();
    qint64 at = 4;
    int nextStream = 0;
    QByteArray streamType;
    while (at + 8 <= end) {
        const qint64 size = le32(b + at + 4);
        const char *body = b + at + 8;
        const qint64 bodySize = std::min(size, end - at - 8);
        if (streamIndex < 0 && isTag(b + at, "LIST") && bodySize >= 4 && isTag(body, "strl")) {
            readStreamList(QByteArray(body, int(bodySize)), nextStream++, layout);
        } else if (streamIndex < 0 && isTag(b + at, "avih") && bodySize >= 4) {
            if (const quint32 micros = le32(body); micros > 0 && layout.videoStream < 0)
                m_frameRate = 1e6 / micros;
        } else if (isTag(b + at, "strh") && bodySize >= 28) {
            streamType = QByteArray(body, 4);
            const quint32 scale = le32(body + 20);
            const quint32 rate = le32(body + 24);
            if (streamType == "vids" && layout.videoStream < 0) {
                layout.videoStream = streamIndex;
                if (scale > 0 && rate > 0)
                    m_frameRate = double(rate) / double(scale);
            }
        } else if (isTag(b + at, "strf") && streamType == "auds" && bodySize >= 16 &&
                   layout.soundStream < 0) {
            // Plain PCM, 16 bits: what the cameras' sound is recorded as.
            if (le16(body) == 1 && le16(body + 14) == 16 && le16(body + 2) > 0) {
                layout.soundStream = streamIndex;
                m_soundFormat.channels = le16(body + 2);
                m_soundFormat.sampleRate = int(le32(body + 4));
            }
        }
        at += 8 + size + (size & 1);
    }
    if (!std::isfinite(m_frameRate) || m_frameRate <= 0 || m_frameRate > 1000)
        m_frameRate = kDefaultFrameRate;
}

void AviRecordingReader::addChunk(const char *tag, qint64 offset, qint64 size, const Layout &layout)
{
    const int stream = streamOf(tag);
    if (isPictureTag(tag) && (layout.videoStream < 0 || stream == layout.videoStream)) {
        if (size > 0)
            m_pictures.push_back({offset, size});
    } else if (isSoundTag(tag) && layout.soundStream >= 0 && stream == layout.soundStream &&
               size > 0) {
        m_soundStarts.push_back(soundBytes());
        m_sound.push_back({offset, size});
    }
}

bool AviRecordingReader::readIndex(const Layout &layout)
{
    if (layout.indexStart < 0 || layout.indexBytes < 16)
        return false;
    QByteArray index(int(std::min<qint64>(layout.indexBytes, 256LL * 1024 * 1024)) / 16 * 16,
                     Qt::Uninitialized);
    if (!readAt(layout.indexStart, index.data(), index.size()))
        return false;
    // Offsets count from the "movi" tag in most files, from the file's start in a few.
    const char *first = index.constData();
    char tag[4];
    qint64 base = layout.moviStart;
    if (!readAt(base + le32(first + 8), tag, 4) || !isTag(tag, first)) {
        base = 0;
        if (!readAt(le32(first + 8), tag, 4) || !isTag(tag, first))
            return false;
    }
    for (qint64 at = 0; at + 16 <= index.size(); at += 16) {
        const char *e = index.constData() + at;
        const qint64 data = base + le32(e + 8) + 8;
        const qint64 size = le32(e + 12);
        if (data + size > m_fileSize || size > kMaxChunkBytes) {
            m_pictures.clear();
            m_sound.clear();
            m_soundStarts.clear();
            return false;
        }
        addChunk(e, data, size, layout);
    }
    m_fromIndex = true;
    return !m_pictures.empty();
}

void AviRecordingReader::walkChunks(const Layout &layout)
{
    qint64 at = layout.moviStart + 4;
    char chunk[12];
    while (at + 8 <= layout.moviEnd && readAt(at, chunk, 8)) {
        const qint64 size = le32(chunk + 4);
        if (isTag(chunk, "LIST") && at + 12 <= layout.moviEnd) {
            at += 12; // a "rec " list: its chunks follow
            continue;
        }
        if (isTag(chunk, "idx1") || size > kMaxChunkBytes || at + 8 + size > layout.moviEnd)
            break; // the end of the pictures, or a chunk the file does not hold whole
        addChunk(chunk, at + 8, size, layout);
        at += 8 + size + (size & 1);
    }
}

qint64 AviRecordingReader::pictureTimeMs(int index) const
{
    return qint64(std::llround(double(index) * 1000.0 / m_frameRate));
}

qint64 AviRecordingReader::durationMs() const
{
    return pictureTimeMs(pictureCount());
}

QByteArray AviRecordingReader::picture(int index)
{
    if (index < 0 || index >= pictureCount())
        return {};
    const Chunk &c = m_pictures[size_t(index)];
    QByteArray jpeg(int(c.size), Qt::Uninitialized);
    if (!readAt(c.offset, jpeg.data(), c.size))
        return {};
    return jpeg;
}

qint64 AviRecordingReader::soundBytes() const
{
    return m_sound.empty() ? 0 : m_soundStarts.back() + m_sound.back().size;
}

QByteArray AviRecordingReader::sound(qint64 from, qint64 bytes)
{
    from = std::max<qint64>(0, from);
    bytes = std::min(bytes, soundBytes() - from);
    if (bytes <= 0)
        return {};
    QByteArray out(int(bytes), Qt::Uninitialized);
    // The chunk holding `from`, then on through the following ones.
    auto it = std::upper_bound(m_soundStarts.begin(), m_soundStarts.end(), from);
    size_t chunk = size_t(std::distance(m_soundStarts.begin(), it)) - 1;
    qint64 done = 0;
    while (done < bytes && chunk < m_sound.size()) {
        const qint64 inChunk = from + done - m_soundStarts[chunk];
        const qint64 n = std::min(bytes - done, m_sound[chunk].size - inChunk);
        if (!readAt(m_sound[chunk].offset + inChunk, out.data() + done, n))
            return out.left(int(done));
        done += n;
        ++chunk;
    }
    return out;
}
