// SPDX-License-Identifier: MIT
#include "AviWriter.h"

#include "AviPartInfo.h"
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

namespace tavlin
{

namespace
{

// The constructor reserves this many entries up front, so the index vector does not reallocate
// while pictures arrive.
constexpr size_t kMaxIndexEntries = 10000; // a file holds at most 9,999 pictures
// RIFF sizes are 32-bit, so AddFrame and AddAudio refuse data that would take the completed file
// past 4294967295 bytes.
constexpr uint64_t kMaxFileLength = std::numeric_limits<uint32_t>::max();
// Written pictures are handed to the disk in the background every so often, so that the
// flush when the file is complete has little left to wait for.
constexpr uint64_t kWritebackBytes = 4 << 20;

using AviLayout::AudioChunkCount;
using AviLayout::kMoviBase;

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::string BaseName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// An empty folder yields the bare name, and a folder already ending in '/' does not get a second
// one.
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
    // Pictures still pending are completed under a name built from the prefix, "End" and a time
    // stamp. DropFile then removes whatever was not named.
    if (FrameCount() > 0)
        WriteSelfNamed(m_frameRate, "End");
    DropFile();
}

void AviWriter::SetWriteFaults(std::shared_ptr<WriteFaults> faults)
{
    // The same fault set goes to both files and, through GiveName, to every background copy.
    m_faults = std::move(faults);
    m_file.SetFaults(m_faults);
    m_aux.SetFaults(m_faults);
}

bool AviWriter::FindPictureSize(const uint8_t *jpeg, size_t size, int &width, int &height)
{
    static constexpr uint8_t kMarker[] = {0xFF, 0xC0, 0x00, 0x11, 0x08};
    const uint8_t *end = jpeg + size;
    const uint8_t *at = std::search(jpeg, end, std::begin(kMarker), std::end(kMarker));
    // When the pattern is absent, search returns end and 0 bytes remain. At least 4 size bytes
    // must follow the 5-byte pattern.
    if (end - at < std::ptrdiff_t(sizeof kMarker + 4))
        return false;
    at += sizeof kMarker;
    // Height comes before width, each big-endian: bytes 01 E0 02 80 give height 480 and width 640.
    height = (at[0] << 8) | at[1];
    width = (at[2] << 8) | at[3];
    return true;
}

// Puts the writer back to an empty recording but leaves the buffered sound as it is; Discard
// clears that.
void AviWriter::ResetHeader()
{
    DropFile();
    m_width = 640;
    m_height = 480;
    m_writePos = kHeaderBytes;
    m_unsyncedFrom = kHeaderBytes;
    m_videoIndex.clear();
    m_error = 0;
    m_rateOnDisk = 0.0F;
}

void AviWriter::DropFile(bool keepForRecovery)
{
    m_file.Close();
    m_aux.Close();
    // With keepForRecovery the two files stay on disk for AviRecovery. Either way the paths are
    // forgotten, so a later DropFile cannot remove them.
    if (!keepForRecovery) {
        if (!m_partPath.empty())
            ::unlink(m_partPath.c_str());
        if (!m_auxPath.empty())
            ::unlink(m_auxPath.c_str());
    }
    m_partPath.clear();
    m_auxPath.clear();
}

bool AviWriter::OpenPart(float frameRate)
{
    // Hidden and not ending in ".avi": the station's file search never lists it.
    m_partPath = Native(JoinPath(m_folder.isEmpty() ? QStringLiteral(".") : m_folder,
                                 QLatin1String(AviPartInfo::kPartPattern)));
    // The path is cleared on failure, so no later DropFile unlinks a file this writer did not
    // create.
    if (const int err = m_file.CreateUniqueLocked(m_partPath, AviPartInfo::kPartSuffixLength)) {
        m_error = err;
        m_partPath.clear();
        return false;
    }
    m_auxPath = AviPartInfo::AuxPathOf(m_partPath);
    AviPartInfo info;
    info.width = m_width;
    info.height = m_height;
    info.frameRate = frameRate;
    info.prefix = m_prefix;
    const auto block = info.Encode();
    int err = m_aux.CreateNew(m_auxPath);
    // A failed CreateNew leaves no aux file of ours, so DropFile below removes only the part file.
    if (err != 0)
        m_auxPath.clear();
    else
        err = m_aux.WriteAt(0, block.data(), block.size());
    if (err != 0) {
        m_error = err;
        DropFile();
        return false;
    }
    m_rateOnDisk = frameRate;
    return true;
}

int AviWriter::AddFrame(const uint8_t *jpeg, size_t size, const QString &folder,
                        const QString &prefix, float frameRate)
{
    if (jpeg == nullptr || size == 0)
        return FrameCount();
    m_folder = folder;
    m_prefix = prefix;
    // A rate that is not a positive number would leave the headers unwritten.
    const bool usableRate = frameRate > 0 && std::isfinite(frameRate);

    int width = 0;
    int height = 0;
    // A new picture size ends the current file, saved under a "ResChange" name, and Discard also
    // drops its buffered sound before the new size takes over.
    if (FindPictureSize(jpeg, size, width, height) && width != m_width && height != m_height) {
        if (FrameCount() > 0) {
            WriteSelfNamed(usableRate ? frameRate : m_frameRate, "ResChange");
            Discard();
        }
        m_width = width;
        m_height = height;
    }

    // Header, data and one pad byte for an odd size: 5001 bytes take 5010.
    const uint64_t chunk = 8 + size + (size & 1);
    const uint64_t entries = m_videoIndex.size() + 1 + AudioChunkCount(m_audioBytes);
    // This is the length the file would have if completed right after this picture. It counts
    // every picture chunk, all sound so far in its chunks, and the idx1 chunk with one entry per
    // picture and per sound chunk.
    const uint64_t projected =
        m_writePos + chunk + m_audioBytes + 8 * AudioChunkCount(m_audioBytes) + 8 + 16 * entries;
    if (projected > kMaxFileLength) {
        qCWarning(lcMedia) << "AVI file full at" << FrameCount() << "pictures; picture dropped";
        return FrameCount();
    }
    if (m_error != 0)
        return FrameCount();
    // Recovery names a crashed file's rate from the latest one given.
    const float partRate = usableRate ? frameRate : m_frameRate;
    if (!m_file.IsOpen() && !OpenPart(partRate))
        return FrameCount();

    uint8_t header[8];
    std::memcpy(header, "00db", 4);
    AviLayout::Put32(header + 4, uint32_t(size));
    static const uint8_t kZeros[kHeaderBytes] = {};
    // The first picture also fills the header block, so that writing the headers at the end
    // overwrites space the file already has.
    const bool first = m_videoIndex.empty();
    // One gathered write: the 2048 zero bytes only for the first picture, then the header, the
    // data, and the pad byte when the size is odd.
    iovec parts[4] = {{const_cast<uint8_t *>(kZeros), first ? kHeaderBytes : 0},
                      {header, 8},
                      {const_cast<uint8_t *>(jpeg), size},
                      {const_cast<uint8_t *>(kZeros), size & 1}};
    if (const int err = m_file.WriteAt(off_t(first ? 0 : m_writePos), parts, 4)) {
        m_error = err;
        return FrameCount();
    }
    // The first picture's header sits at 2048, so its offset is 4.
    m_videoIndex.push_back({uint32_t(m_writePos - kMoviBase), uint32_t(size)});
    m_writePos += chunk;
    WriteRate(partRate);
    // Sound buffered before the file opened is written as soon as the file exists.
    FlushAudio();
    if (m_writePos - m_unsyncedFrom >= kWritebackBytes) {
        // m_unsyncedFrom marks where the next writeback range begins.
        m_file.StartWriteback(off_t(m_unsyncedFrom), off_t(m_writePos - m_unsyncedFrom));
        m_unsyncedFrom = m_writePos;
    }
    return FrameCount();
}

void AviWriter::WriteRate(float frameRate)
{
    // Only a changed rate costs a write, and that write covers just its 4 bytes in the aux block.
    if (!m_aux.IsOpen() || frameRate == m_rateOnDisk || m_error != 0)
        return;
    const auto bytes = AviPartInfo::EncodeRate(frameRate);
    if (const int err = m_aux.WriteAt(AviPartInfo::kRateOffset, bytes.data(), bytes.size()))
        m_error = err;
    else
        m_rateOnDisk = frameRate;
}

void AviWriter::AddAudio(const uint8_t *pcm, size_t size)
{
    if (pcm == nullptr || size == 0)
        return;
    const uint64_t audio = m_audioBytes + size;
    const uint64_t entries = m_videoIndex.size() + AudioChunkCount(audio);
    // A piece that would push the completed file past the limit is dropped whole.
    if (m_writePos + audio + 8 * AudioChunkCount(audio) + 8 + 16 * entries > kMaxFileLength)
        return;
    m_audio.insert(m_audio.end(), pcm, pcm + size);
    m_audioBytes = audio;
    if (!m_file.IsOpen()) {
        // Until the first picture opens the file, only the newest kAudioWaitBytes bytes are kept.
        if (m_audio.size() > kAudioWaitBytes) {
            // Whole samples only: the sound stays aligned.
            size_t drop = m_audio.size() - kAudioWaitBytes;
            // Rounded up to even, so 3 bytes too many drop 4.
            drop += drop & 1;
            m_audio.erase(m_audio.begin(), m_audio.begin() + std::ptrdiff_t(drop));
            m_audioBytes -= drop;
        }
    } else if (m_audio.size() >= kAudioFlushBytes) {
        FlushAudio();
    }
}

int AviWriter::FlushAudio()
{
    if (m_audio.empty() || !m_aux.IsOpen() || m_error != 0)
        return m_error;
    // Sound is appended after the 4096-byte info block and what is already written. On error the
    // buffer is kept, and ReadAudio still serves it from memory.
    if (const int err = m_aux.WriteAt(off_t(AviPartInfo::kBlockBytes + m_audioOnDisk),
                                      m_audio.data(), m_audio.size()))
        return m_error = err;
    m_audioOnDisk += m_audio.size();
    m_audio.clear();
    return 0;
}

int AviWriter::ReadAudio(uint64_t from, uint8_t *out, size_t size)
{
    // A piece may start on disk and end in memory.
    size_t fromFile = 0;
    if (from < m_audioOnDisk) {
        fromFile = size_t(std::min<uint64_t>(size, m_audioOnDisk - from));
        if (const int err = m_aux.ReadAt(off_t(AviPartInfo::kBlockBytes + from), out, fromFile))
            return err;
    }
    if (fromFile < size) {
        // For example, with 100000 bytes on disk, a read of 32768 from 98304 takes 1696 from the
        // file and 31072 from memory starting at 0.
        const size_t memStart = size_t(from + fromFile - m_audioOnDisk);
        if (memStart + (size - fromFile) > m_audio.size())
            return EIO;
        std::memcpy(out + fromFile, m_audio.data() + memStart, size - fromFile);
    }
    return 0;
}

int AviWriter::Complete(float frameRate, bool &shortened)
{
    AviLayout::Tail tail;
    tail.frameRate = frameRate;
    tail.width = m_width;
    tail.height = m_height;
    tail.audioBytes = m_audioBytes;
    int err = AviLayout::WriteTail(
        m_file, m_writePos, m_videoIndex, tail,
        [this](uint64_t from, uint8_t *out, size_t size) { return ReadAudio(from, out, size); });
    shortened = tail.audioBytes < m_audioBytes;
    if (err == 0 && shortened)
        qCWarning(lcMedia) << "disk full: AVI file completed without its sound";
    // The data must be on the disk before the name says the file is complete.
    if (err == 0)
        err = m_file.Sync();
    return err;
}

int AviWriter::GiveName(const std::string &target)
{
    std::string named = target;
    if (::rename(m_partPath.c_str(), target.c_str()) != 0) {
        if (errno != EXDEV)
            return errno;
        // Another file system: the file takes its name in its own folder first and is copied
        // to the other one in the background.
        named = FolderOf(m_partPath) + "/" + BaseName(target);
        if (::rename(m_partPath.c_str(), named.c_str()) != 0)
            return errno;
    }
    SyncFolderOf(named);
    // Cleared first so that DropFile removes only the aux file and not the file just named.
    m_partPath.clear();
    DropFile(); // the ".aux" goes; the file is complete without it
    if (named != target)
        m_mover.Move(named, target, m_faults);
    return 0;
}

int AviWriter::Finalise(float frameRate, const std::string &target)
{
    if (FrameCount() == 0)
        return m_error;
    int pending = m_error;
    // A disk-full error does not end the file, because WriteTail cuts the file back and may drop
    // the sound to make room.
    if (pending != 0 && !AviLayout::IsDiskFull(pending)) {
        qCWarning(lcMedia) << "AVI file" << target.c_str()
                           << "not written:" << std::strerror(pending);
        DropFile();
        return pending;
    }
    m_error = 0;
    FlushAudio(); // what does not fit stays in memory and is still written below
    // FlushAudio may have set the error again; the outcome now rests on Complete's own result.
    m_error = 0;
    bool shortened = false;
    int err = Complete(frameRate, shortened);
    if (err == 0)
        err = GiveName(target);
    // A file named without its sound still reports ENOSPC, so the caller learns that the sound is
    // lost.
    if (err == 0 && shortened && pending == 0)
        pending = ENOSPC; // the disk filled up while the file was being completed
    if (err != 0) {
        qCWarning(lcMedia) << "AVI file" << target.c_str() << "not written:" << std::strerror(err);
        // On a full disk the pictures stay on disk for recovery once there is room again.
        DropFile(AviLayout::IsDiskFull(err));
        return err;
    }
    return pending;
}

int AviWriter::WriteSelfNamed(float frameRate, const char *kind)
{
    // For example, prefix "cam" and kind "End" give "camEnd", followed by the time stamp and
    // ".avi".
    const QString name = m_prefix + QLatin1String(kind) + FileTimeStamp() + QStringLiteral(".avi");
    return Finalise(frameRate, Native(JoinPath(m_folder, name)));
}

int AviWriter::CloseFile(float frameRate, const QString &fileName)
{
    // A bad rate leaves the recording untouched and returns kStatusNoFrameRate.
    if (!(frameRate > 0) || !std::isfinite(frameRate))
        return kStatusNoFrameRate;
    m_frameRate = frameRate;
    const int status = Finalise(frameRate, Native(fileName));
    Discard();
    return status;
}

void AviWriter::Discard()
{
    // ResetHeader unlinks any part files whose paths are still recorded; after a named or kept
    // file, those paths are already empty.
    ResetHeader();
    m_audio.clear();
    m_audioOnDisk = 0;
    m_audioBytes = 0;
}

} // namespace tavlin
