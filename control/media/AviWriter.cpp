// SPDX-License-Identifier: MIT
#include "AviWriter.h"

#include "FileTimeStamp.h"
#include "MediaLog.h"
#include "WriteFaults.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace
{

constexpr size_t kMoviBase = 2044;         // index offsets and the movi size count from here
constexpr size_t kMaxIndexEntries = 10000; // a file holds at most 9,999 pictures
constexpr size_t kAudioSpillBytes = 256 * 1024;
constexpr uint64_t kMaxFileLength = std::numeric_limits<uint32_t>::max();

void Put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void PutTag(uint8_t *p, const char (&tag)[5])
{
    std::memcpy(p, tag, 4);
}

// A rate far out of range must not make the conversion undefined.
uint32_t TruncU32(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

uint64_t AudioChunkCount(uint64_t audioBytes)
{
    return (audioBytes + AviWriter::kAudioChunkBytes - 1) / AviWriter::kAudioChunkBytes;
}

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

AviWriter::AviWriter()
{
    m_videoIndex.reserve(kMaxIndexEntries);
    ResetHeader();
}

AviWriter::~AviWriter()
{
    if (FrameCount() > 0)
        WriteSelfNamed(m_frameRate, "End");
    DropFile();
}

void AviWriter::SetWriteFaults(std::shared_ptr<WriteFaults> faults)
{
    m_faults = std::move(faults);
    m_file.SetFaults(m_faults);
    m_audioSpill.SetFaults(m_faults);
}

bool AviWriter::FindPictureSize(const uint8_t *jpeg, size_t size, int &width, int &height)
{
    static constexpr uint8_t kMarker[] = {0xFF, 0xC0, 0x00, 0x11, 0x08};
    const uint8_t *end = jpeg + size;
    const uint8_t *at = std::search(jpeg, end, std::begin(kMarker), std::end(kMarker));
    if (end - at < std::ptrdiff_t(sizeof kMarker + 4))
        return false;
    at += sizeof kMarker;
    height = (at[0] << 8) | at[1];
    width = (at[2] << 8) | at[3];
    return true;
}

void AviWriter::ResetHeader()
{
    DropFile();
    m_width = 640;
    m_height = 480;
    m_writePos = kHeaderBytes;
    m_videoIndex.clear();
    m_error = 0;
}

void AviWriter::DropFile()
{
    m_file.Close();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

bool AviWriter::OpenTempFile()
{
    // Hidden and not ending in ".avi": the station's file search never lists it.
    m_tempPath = Native(JoinPath(m_folder.isEmpty() ? QStringLiteral(".") : m_folder,
                                 QStringLiteral(".avi-XXXXXX.part")));
    if (const int err = m_file.CreateUnique(m_tempPath, 5)) {
        m_error = err;
        m_tempPath.clear();
        return false;
    }
    return true;
}

int AviWriter::AddFrame(const uint8_t *jpeg, size_t size, const QString &folder,
                        const QString &prefix, float frameRate)
{
    if (jpeg == nullptr || size == 0)
        return FrameCount();
    m_folder = folder;
    m_prefix = prefix;

    int width = 0;
    int height = 0;
    if (FindPictureSize(jpeg, size, width, height) && width != m_width && height != m_height) {
        if (FrameCount() > 0) {
            // A rate that is not a positive number would leave the headers unwritten.
            WriteSelfNamed(frameRate > 0 && std::isfinite(frameRate) ? frameRate : m_frameRate,
                           "ResChange");
            Discard();
        }
        m_width = width;
        m_height = height;
    }

    const uint64_t chunk = 8 + size + (size & 1);
    const uint64_t entries = m_videoIndex.size() + 1 + AudioChunkCount(m_audioBytes);
    const uint64_t projected =
        m_writePos + chunk + m_audioBytes + 8 * AudioChunkCount(m_audioBytes) + 8 + 16 * entries;
    if (projected > kMaxFileLength) {
        qCWarning(lcMedia) << "AVI file full at" << FrameCount() << "pictures; picture dropped";
        return FrameCount();
    }

    if (!m_file.IsOpen() && m_error == 0)
        OpenTempFile();
    if (m_error == 0) {
        uint8_t header[8];
        PutTag(header, "00db");
        Put32(header + 4, uint32_t(size));
        static const uint8_t kPad = 0;
        iovec parts[3] = {{header, 8},
                          {const_cast<uint8_t *>(jpeg), size},
                          {const_cast<uint8_t *>(&kPad), size & 1}};
        if (const int err = m_file.WriteAt(off_t(m_writePos), parts, (size & 1) ? 3 : 2))
            m_error = err;
    }
    m_videoIndex.push_back({uint32_t(m_writePos - kMoviBase), uint32_t(size)});
    m_writePos += chunk;
    if (m_audio.size() >= kAudioSpillBytes)
        SpillAudio();
    return FrameCount();
}

void AviWriter::AddAudio(const uint8_t *pcm, size_t size)
{
    if (pcm == nullptr || size == 0)
        return;
    const uint64_t audio = m_audioBytes + size;
    const uint64_t entries = m_videoIndex.size() + AudioChunkCount(audio);
    if (m_writePos + audio + 8 * AudioChunkCount(audio) + 8 + 16 * entries > kMaxFileLength)
        return;
    m_audio.insert(m_audio.end(), pcm, pcm + size);
    m_audioBytes = audio;
    if (m_audio.size() >= kAudioSpillBytes && m_file.IsOpen())
        SpillAudio();
}

// Long recordings with sound would otherwise hold 16 kB a second per camera in memory.
int AviWriter::SpillAudio()
{
    if (m_error != 0 || !m_file.IsOpen())
        return m_error;
    if (!m_audioSpill.IsOpen()) {
        const auto slash = m_tempPath.rfind('/');
        std::string pattern = m_tempPath.substr(0, slash + 1) + ".avi-audio-XXXXXX.part";
        if (const int err = m_audioSpill.CreateUnique(pattern, 5))
            return m_error = err;
        ::unlink(pattern.c_str());
    }
    if (const int err = m_audioSpill.WriteAt(off_t(m_audioSpilled), m_audio.data(), m_audio.size()))
        return m_error = err;
    m_audioSpilled += m_audio.size();
    m_audio.clear();
    return 0;
}

int AviWriter::AppendAudioChunks(std::vector<IndexEntry> &audioIndex)
{
    std::vector<uint8_t> piece(std::min<uint64_t>(m_audioBytes, kAudioChunkBytes));
    uint64_t done = 0;
    while (done < m_audioBytes) {
        const size_t n = size_t(std::min<uint64_t>(kAudioChunkBytes, m_audioBytes - done));
        // The piece may start in the spill file and end in memory.
        size_t fromFile = 0;
        if (done < m_audioSpilled) {
            fromFile = size_t(std::min<uint64_t>(n, m_audioSpilled - done));
            if (const int err = m_audioSpill.ReadAt(off_t(done), piece.data(), fromFile))
                return err;
        }
        if (fromFile < n) {
            const size_t memStart = size_t(done + fromFile - m_audioSpilled);
            std::memcpy(piece.data() + fromFile, m_audio.data() + memStart, n - fromFile);
        }
        uint8_t header[8];
        PutTag(header, "01wb");
        Put32(header + 4, uint32_t(n));
        iovec parts[2] = {{header, 8}, {piece.data(), n}};
        if (const int err = m_file.WriteAt(off_t(m_writePos), parts, 2))
            return err;
        audioIndex.push_back({uint32_t(m_writePos - kMoviBase), uint32_t(n)});
        m_writePos += 8 + n;
        done += n;
    }
    return 0;
}

int AviWriter::Finalise(float frameRate, const std::string &target)
{
    if (FrameCount() == 0)
        return 0;
    int err = m_error;
    std::vector<IndexEntry> audioIndex;
    if (err == 0)
        err = AppendAudioChunks(audioIndex);
    if (err == 0) {
        const size_t entries = m_videoIndex.size() + audioIndex.size();
        std::vector<uint8_t> idx(8 + 16 * entries);
        PutTag(idx.data(), "idx1");
        Put32(idx.data() + 4, uint32_t(16 * entries));
        uint8_t *p = idx.data() + 8;
        auto put = [&p](const char(&tag)[5], const IndexEntry &e) {
            PutTag(p, tag);
            Put32(p + 4, 0x10);
            Put32(p + 8, e.offset);
            Put32(p + 12, e.length);
            p += 16;
        };
        for (const IndexEntry &e : m_videoIndex)
            put("00db", e);
        for (const IndexEntry &e : audioIndex)
            put("01wb", e);
        const uint64_t moviEnd = m_writePos;
        err = m_file.WriteAt(off_t(moviEnd), idx.data(), idx.size());
        if (err == 0) {
            const auto header = BuildHeader(frameRate, uint32_t(moviEnd - kMoviBase),
                                            uint32_t(moviEnd + idx.size()), uint32_t(entries),
                                            uint32_t(m_audioBytes));
            err = m_file.WriteAt(0, header.data(), header.size());
        }
    }
    if (err == 0)
        err = m_file.Close();
    if (err == 0)
        err = MoveFileInto(m_tempPath, target, m_faults);
    if (err == 0)
        m_tempPath.clear();
    else
        qCWarning(lcMedia) << "AVI file" << target.c_str() << "not written:" << std::strerror(err);
    DropFile();
    return err;
}

int AviWriter::WriteSelfNamed(float frameRate, const char *kind)
{
    const QString name = m_prefix + QLatin1String(kind) + FileTimeStamp() + QStringLiteral(".avi");
    return Finalise(frameRate, Native(JoinPath(m_folder, name)));
}

int AviWriter::CloseFile(float frameRate, const QString &fileName)
{
    if (!(frameRate > 0) || !std::isfinite(frameRate))
        return kStatusNoFrameRate;
    m_frameRate = frameRate;
    const int status = FrameCount() > 0 ? Finalise(frameRate, Native(fileName)) : 0;
    Discard();
    return status;
}

void AviWriter::Discard()
{
    ResetHeader();
    m_audio.clear();
    m_audioSpill.Close();
    m_audioSpilled = 0;
    m_audioBytes = 0;
}

std::array<uint8_t, AviWriter::kHeaderBytes>
AviWriter::BuildHeader(float frameRate, uint32_t moviSize, uint32_t fileLength,
                       uint32_t indexEntries, uint32_t audioBytes) const
{
    std::array<uint8_t, kHeaderBytes> h{};
    uint8_t *b = h.data();
    const auto width = uint32_t(m_width);
    const auto height = uint32_t(m_height);
    const auto frames = uint32_t(m_videoIndex.size());
    const double rate = frameRate;

    PutTag(b + 0, "RIFF");
    Put32(b + 4, fileLength - 8);
    PutTag(b + 8, "AVI ");
    PutTag(b + 12, "LIST");
    Put32(b + 16, 358);
    PutTag(b + 20, "hdrl");
    PutTag(b + 24, "avih");
    Put32(b + 28, 56);
    // Main header: the movi content plus the idx1 chunk header, per second.
    const uint32_t moviAndIndexHeader = fileLength - uint32_t(kHeaderBytes) - 16 * indexEntries;
    Put32(b + 32, TruncU32(1000000.0 / rate));
    Put32(b + 36, TruncU32(double(moviAndIndexHeader) * rate / double(frames)));
    Put32(b + 40, 0);
    Put32(b + 44, 0x810);
    Put32(b + 48, frames);
    Put32(b + 52, 0);
    Put32(b + 56, 2);
    Put32(b + 60, width * height);
    Put32(b + 64, width);
    Put32(b + 68, height);

    PutTag(b + 88, "LIST");
    Put32(b + 92, 142);
    PutTag(b + 96, "strl");
    PutTag(b + 100, "strh");
    Put32(b + 104, 56);
    PutTag(b + 108, "vids");
    PutTag(b + 112, "MJPG");
    Put32(b + 128, 1000000);
    Put32(b + 132, TruncU32(rate * 1000000.0));
    Put32(b + 140, frames);
    Put32(b + 144, 153600);
    Put16(b + 160, uint16_t(width));
    Put16(b + 162, uint16_t(height));
    PutTag(b + 164, "strf");
    Put32(b + 168, 40);
    Put32(b + 172, 40);
    Put32(b + 176, width);
    Put32(b + 180, height);
    Put16(b + 184, 1);
    Put16(b + 186, 24);
    PutTag(b + 188, "MJPG");
    Put32(b + 192, width * height * 3 / 2);
    PutTag(b + 212, "strn");
    Put32(b + 216, 18);

    PutTag(b + 238, "LIST");
    Put32(b + 242, 132);
    PutTag(b + 246, "strl");
    PutTag(b + 250, "strh");
    Put32(b + 254, 56);
    PutTag(b + 258, "auds");
    Put32(b + 278, 1);
    Put32(b + 282, 8000);
    Put32(b + 290, audioBytes);
    Put32(b + 294, 32768);
    Put32(b + 302, 1);
    PutTag(b + 314, "strf");
    Put32(b + 318, 16);
    Put16(b + 322, 1);
    Put16(b + 324, 1);
    Put32(b + 326, 8000);
    Put32(b + 330, 16000);
    Put16(b + 334, 2);
    Put16(b + 336, 16);
    PutTag(b + 338, "strn");
    Put32(b + 342, 32);
    PutTag(b + 378, "JUNK");
    Put32(b + 382, 1650);
    PutTag(b + 2036, "LIST");
    Put32(b + 2040, moviSize);
    PutTag(b + 2044, "movi");
    return h;
}
