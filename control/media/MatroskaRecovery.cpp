// SPDX-License-Identifier: MIT
#include "MatroskaRecovery.h"

#include "CaptureRecorder.h"
#include "FileTimeStamp.h"
#include "MediaFile.h"
#include "MediaLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace tavlin
{
namespace
{

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The .aux file is outside input: anyone who can write the folder can write one.
QString SafePrefix(const std::string &auxPath)
{
    static const QString kFallback = QStringLiteral("webcam");
    QFile aux(QFile::decodeName(auxPath.c_str()));
    if (!aux.open(QIODevice::ReadOnly))
        return kFallback;
    // At most NAME_MAX + 1 bytes are read, so an overlong file is cut there and then refused by
    // the length check.
    const QString prefix = QString::fromUtf8(aux.read(NAME_MAX + 1));
    const bool control = std::any_of(prefix.begin(), prefix.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // The 32 bytes spare leave room for "_", the longest stamp (23 characters, as
    // 2004_12_31_23_59_59_999) and ".mkv" within one name.
    if (prefix.isEmpty() || control || QFile::encodeName(prefix).size() > NAME_MAX - 32 ||
        prefix.contains(QLatin1String("..")) || !CaptureRecorder::IsValidPrefix(prefix))
        return kFallback;
    return prefix;
}

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct OutputFreer {
    // The output's I/O context exists only once avio_open has succeeded, so it is closed only when
    // set.
    void operator()(AVFormatContext *c) const
    {
        if (c->pb != nullptr)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// Copies every readable packet of `from` into the Matroska file `to`. The number of video
// packets copied, or -1.
int Remux(const std::string &from, const std::string &to)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, from.c_str(), nullptr, nullptr) < 0)
        return -1;
    std::unique_ptr<AVFormatContext, InputCloser> in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0)
        return -1;
    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, "matroska", to.c_str()) < 0)
        return -1;
    std::unique_ptr<AVFormatContext, OutputFreer> out(rawOut);
    int video = -1;
    // Output streams are made in input order, so a packet's stream_index is valid in both files.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream *s = avformat_new_stream(out.get(), nullptr);
        if (s == nullptr || avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) < 0)
            return -1;
        // Cleared so the Matroska muxer picks its own tag instead of one valid only for the source
        // container.
        s->codecpar->codec_tag = 0;
        // Only a hint: the muxer may change the time base in avformat_write_header, hence the
        // rescale of every packet.
        s->time_base = in->streams[i]->time_base;
        if (video < 0 && in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video = static_cast<int>(i);
    }
    av_dict_copy(&out->metadata, in->metadata, 0);
    if (video < 0 || avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out.get(), nullptr) < 0)
        return -1;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    int pictures = 0;
    // If the packet cannot be allocated no packet is read, and the trailer still closes an empty
    // file, giving 0.
    while (packet && av_read_frame(in.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        const bool isVideo = index == video;
        av_packet_rescale_ts(packet.get(), in->streams[index]->time_base,
                             out->streams[index]->time_base);
        // The byte position refers to the source file and means nothing in the output.
        packet->pos = -1;
        // A cut-off last block may hold half a packet: what the demuxer gives whole is kept.
        if (av_write_frame(out.get(), packet.get()) >= 0 && isVideo)
            ++pictures;
        av_packet_unref(packet.get());
    }
    if (av_write_trailer(out.get()) < 0)
        return -1;
    avio_flush(out->pb);
    return pictures;
}

} // namespace

bool MatroskaRecovery::IsPartName(const QString &name)
{
    // Matches names such as ".mkv-a1B2c3.part": the dot prefix, six letters or digits, the suffix.
    static const QRegularExpression kPart(QStringLiteral("^\\.mkv-[A-Za-z0-9]{6}\\.part$"));
    return kPart.match(name).hasMatch();
}

int MatroskaRecovery::RecoverPart(const std::string &partPath, QString *error)
{
    MediaFile part;
    // A part that cannot be opened or is locked is not an error: 0, nothing recovered.
    if (part.OpenExisting(partPath) != 0)
        return 0;
    if (part.TryLock() != 0)
        return 0; // a live recording writes it
    struct stat st {
    };
    if (::fstat(part.Fd(), &st) != 0)
        return 0;
    // The recovered file is named after the part's last write, to the millisecond, not after the
    // time of recovery.
    const QDateTime lastWrite =
        QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
    const std::string aux = partPath + ".aux";
    const std::string folder = FolderOf(partPath);

    // The remux goes to a temporary hidden file first, so a failure part way never leaves a
    // half-written recording under a final name.
    std::string fixPath = folder + "/.mkv-XXXXXX.fix";
    MediaFile fix;
    if (const int err = fix.CreateUniqueLocked(fixPath, 4)) {
        *error = QStringLiteral("%1: %2").arg(QFile::decodeName(partPath.c_str()),
                                              QString::fromLocal8Bit(strerror(err)));
        return -1;
    }
    const int pictures = Remux(partPath, fixPath);
    // 0 means the file opened but held no whole video packet. That, or a failure on a file under
    // 4096 bytes, is treated as nothing ever written, and the part is deleted with its .aux. A
    // larger unreadable part is kept and reported.
    if (pictures <= 0) {
        ::unlink(fixPath.c_str());
        if (pictures == 0 || st.st_size < 4096) {
            // Nothing whole reached the disk.
            ::unlink(partPath.c_str());
            ::unlink(aux.c_str());
            return 0;
        }
        *error = QStringLiteral("%1: cannot be read").arg(QFile::decodeName(partPath.c_str()));
        return -1;
    }
    // Flushed to disk before it gets its final name, so that name never points at unwritten data.
    if (const int err = fix.Sync()) {
        ::unlink(fixPath.c_str());
        *error = QStringLiteral("%1: %2").arg(QFile::decodeName(partPath.c_str()),
                                              QString::fromLocal8Bit(strerror(err)));
        return -1;
    }
    const QString prefix = SafePrefix(aux);
    QDateTime stamp = lastWrite;
    // link fails with EEXIST instead of replacing an existing recording; each retry moves the
    // stamp 1 ms on, for up to 1000 tries.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string target =
            folder + "/" + Native(prefix + QLatin1Char('_') + FileTimeStamp(stamp) + ".mkv");
        if (::link(fixPath.c_str(), target.c_str()) == 0) {
            ::unlink(fixPath.c_str());
            ::unlink(partPath.c_str());
            ::unlink(aux.c_str());
            // Syncing the folder makes the new name and the removals durable.
            SyncFolderOf(target);
            qCInfo(lcMedia) << "recovered" << QFile::decodeName(target.c_str());
            return 1;
        }
        if (errno != EEXIST)
            break;
        stamp = stamp.addMSecs(1);
    }
    // errno is saved first because the unlink below may overwrite it.
    const int err = errno;
    ::unlink(fixPath.c_str());
    *error = QStringLiteral("%1: %2").arg(QFile::decodeName(partPath.c_str()),
                                          QString::fromLocal8Bit(strerror(err)));
    return -1;
}

int MatroskaRecovery::RecoverFolder(const QString &folder, QString *error)
{
    const QDir dir(folder);
    // An empty path is refused: QDir would take it as the current directory.
    if (folder.isEmpty() || !dir.exists()) {
        if (error != nullptr)
            *error = QStringLiteral("%1: no such folder").arg(folder);
        return -1;
    }
    // Hidden is needed because part names begin with a dot; sorted by name, parts are handled in a
    // fixed order.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int recovered = 0;
    for (const QString &name : names) {
        if (!IsPartName(name))
            continue;
        QString failure;
        // RecoverPart writes to its error string without checking it, so a local string is always
        // passed; only the last failure reaches `error`.
        if (const int r = RecoverPart(Native(dir.filePath(name)), &failure); r > 0)
            recovered += r;
        else if (r < 0 && error != nullptr)
            *error = failure;
    }
    // The count of recovered files, even when some parts failed.
    return recovered;
}

} // namespace tavlin
