// SPDX-License-Identifier: MIT
#include "AviExportWriter.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace
{

// Builds a little-endian byte run. openSize and close patch a chunk's size: with 4 tag bytes
// already appended, openSize writes a zero at bytes 4 to 7 and returns 8; after 12 more bytes,
// close(8) writes 12 there.
class Bytes
{
public:
    // Copies exactly four bytes, so each caller passes a four-character code.
    void tag(const char *t) { m_data.append(t, 4); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    // A chunk's size field, filled by close() with what was appended after it.
    qsizetype openSize()
    {
        u32(0);
        // The offset just past the size field; close() writes four bytes before it.
        return m_data.size();
    }
    void close(qsizetype sizeEnd)
    {
        qToLittleEndian(quint32(m_data.size() - sizeEnd), m_data.data() + sizeEnd - 4);
    }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// The header stores the picture rate as rate over this scale: 25 pictures a second is 25000/1000,
// and 29.97 is 29970/1000.
constexpr quint32 kRateScale = 1000; // the video rate is kept to a thousandth of a picture
constexpr quint32 kHasIndex = 0x10;
constexpr quint32 kKeyFrame = 0x10;

} // namespace

// Only the first error is kept, and the result is always false, so callers can return fail(...)
// directly.
bool AviExportWriter::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

bool AviExportWriter::open(const QString &path, const Format &format)
{
    m_format = format;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    // The headers have the same size whatever they hold: write them now, fill them in at the end.
    const QByteArray placeholder = header(1.0);
    m_headerBytes = placeholder.size();
    if (m_file.write(placeholder) != placeholder.size())
        return fail(m_file.errorString());
    m_end = m_headerBytes;
    return true;
}

QByteArray AviExportWriter::header(double frameRate) const
{
    // Sound needs both a rate and channels; this picks the stream count (2 or 1) and whether the
    // sound list is written at all.
    const bool sound = m_format.soundRate > 0 && m_format.soundChannels > 0;
    const auto rate = quint32(std::llround(frameRate * kRateScale));
    const auto width = quint32(m_format.width);
    const auto height = quint32(m_format.height);
    // 16-bit samples take two bytes per channel: stereo at 48000 Hz gives blockAlign 4 and
    // byteRate 192000.
    const quint32 blockAlign = 2 * quint32(m_format.soundChannels);
    const quint32 byteRate = quint32(m_format.soundRate) * blockAlign;
    Bytes b;
    b.tag("RIFF");
    const qsizetype riff = b.openSize();
    b.tag("AVI ");
    b.tag("LIST");
    const qsizetype hdrl = b.openSize();
    b.tag("hdrl");
    b.tag("avih");
    b.u32(56);
    // Microseconds per picture: 25 pictures a second gives 40000.
    b.u32(quint32(std::llround(1e6 / frameRate)));
    b.u32(0); // max bytes per second: unknown, and no reader relies on it
    b.u32(0);
    b.u32(kHasIndex);
    b.u32(quint32(m_pictures));
    b.u32(0);
    b.u32(sound ? 2 : 1);
    b.u32(quint32(m_largestChunk));
    b.u32(width);
    b.u32(height);
    for (int i = 0; i < 4; ++i)
        b.u32(0);

    b.tag("LIST");
    const qsizetype videoList = b.openSize();
    b.tag("strl");
    b.tag("strh");
    b.u32(56);
    b.tag("vids");
    b.tag("MJPG");
    b.u32(0);
    b.u32(0);
    b.u32(0);
    b.u32(kRateScale);
    b.u32(rate);
    b.u32(0);
    b.u32(quint32(m_pictures));
    b.u32(quint32(m_largestChunk));
    b.u32(0xFFFFFFFF); // quality: the default
    b.u32(0);
    b.u16(0);
    b.u16(0);
    b.u16(quint16(width));
    b.u16(quint16(height));
    b.tag("strf");
    b.u32(40);
    b.u32(40);
    b.u32(width);
    b.u32(height);
    b.u16(1);
    b.u16(24);
    b.tag("MJPG");
    // The size of one 24-bit picture: 640 by 480 gives 921600.
    b.u32(width * height * 3);
    for (int i = 0; i < 4; ++i)
        b.u32(0);
    b.close(videoList);

    if (sound) {
        b.tag("LIST");
        const qsizetype soundList = b.openSize();
        b.tag("strl");
        b.tag("strh");
        b.u32(56);
        b.tag("auds");
        b.u32(0);
        b.u32(0);
        b.u32(0);
        b.u32(0);
        b.u32(blockAlign);
        b.u32(byteRate);
        b.u32(0);
        // Length in sample blocks; blockAlign is not zero here because sound requires channels
        // above zero.
        b.u32(quint32(m_soundBytes / blockAlign));
        b.u32(byteRate);
        b.u32(0xFFFFFFFF);
        b.u32(blockAlign);
        for (int i = 0; i < 4; ++i)
            b.u16(0);
        b.tag("strf");
        b.u32(16);
        b.u16(1); // PCM
        b.u16(quint16(m_format.soundChannels));
        b.u32(quint32(m_format.soundRate));
        b.u32(byteRate);
        b.u16(quint16(blockAlign));
        b.u16(16);
        b.close(soundList);
    }
    b.close(hdrl);

    b.tag("LIST");
    const qsizetype movi = b.openSize();
    b.tag("movi");
    // The sizes of RIFF and movi cover what follows the headers.
    QByteArray &out = b.data();
    // A zero m_end counts no movie data after the headers.
    const qint64 moviData = m_end > 0 ? m_end - m_headerBytes : 0;
    // Matches what finish() writes: the 8-byte idx1 head plus 16 bytes per entry.
    const qint64 indexBytes = 8 + 16 * qint64(m_index.size());
    // The movi size covers its own tag and every chunk written; the RIFF size also covers the
    // index.
    qToLittleEndian(quint32(out.size() - movi + moviData), out.data() + movi - 4);
    qToLittleEndian(quint32(out.size() - riff + moviData + indexBytes), out.data() + riff - 4);
    return out;
}

bool AviExportWriter::addChunk(const char *tag, const QByteArray &data)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("the export file is not open"));
    // Chunks are padded to an even length: 1001 data bytes take 8 + 1001 + 1 = 1010.
    const qint64 chunkBytes = 8 + data.size() + (data.size() & 1);
    // Room for this chunk, the index entries so far, this one's and the index header.
    if (m_end + chunkBytes + 16 * qint64(m_index.size() + 1) + 8 > kMaxFileBytes)
        return fail(QStringLiteral("the range does not fit in one AVI file (4 GiB)"));
    char head[8];
    std::memcpy(head, tag, 4);
    qToLittleEndian(quint32(data.size()), head + 4);
    if (m_file.write(head, 8) != 8 || m_file.write(data) != data.size() ||
        ((data.size() & 1) != 0 && m_file.write("\0", 1) != 1))
        return fail(m_file.errorString());
    IndexEntry entry{};
    std::memcpy(entry.tag, tag, 4);
    // Offsets count from the movi tag, which starts four bytes before the headers end, so the
    // first chunk gets offset 4.
    entry.offset = quint32(m_end - (m_headerBytes - 4));
    entry.size = quint32(data.size());
    m_index.push_back(entry);
    m_end += chunkBytes;
    // The largest unpadded data size goes into the headers' buffer-size fields.
    m_largestChunk = std::max<qint64>(m_largestChunk, data.size());
    return true;
}

bool AviExportWriter::addPicture(const QByteArray &jpeg)
{
    // Stream 0 holds the pictures and stream 1 the sound.
    if (!addChunk("00db", jpeg))
        return false;
    ++m_pictures;
    return true;
}

bool AviExportWriter::addSound(const QByteArray &pcm)
{
    // Empty sound, or sound the format has no rate for, is accepted and written nowhere.
    if (pcm.isEmpty() || m_format.soundRate <= 0)
        return true;
    if (!addChunk("01wb", pcm))
        return false;
    m_soundBytes += pcm.size();
    return true;
}

bool AviExportWriter::finish(double frameRate)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("the export file is not open"));
    // Written this way so that a NaN rate is refused as well.
    if (!(frameRate > 0))
        return fail(QStringLiteral("no frame rate"));
    Bytes idx;
    idx.tag("idx1");
    // The size field leaves out the chunk's own 8-byte head.
    idx.u32(quint32(16 * m_index.size()));
    for (const IndexEntry &e : m_index) {
        idx.tag(e.tag);
        idx.u32(kKeyFrame);
        idx.u32(e.offset);
        idx.u32(e.size);
    }
    const QByteArray head = header(frameRate);
    // The index goes at the end first; only then does the header, with the final counts, overwrite
    // the placeholder at the start.
    if (m_file.write(idx.data()) != idx.data().size() || !m_file.seek(0) ||
        m_file.write(head) != head.size())
        return fail(m_file.errorString());
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

void AviExportWriter::cancel()
{
    // Safe to call after a failure, whether or not the file was ever opened.
    if (m_file.isOpen())
        m_file.cancelWriting();
    m_file.commit(); // with writing cancelled, this only drops the temporary file
}
