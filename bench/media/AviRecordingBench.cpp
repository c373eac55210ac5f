// SPDX-License-Identifier: MIT
// Records 9,999 pictures of 640 x 480 into one AVI file and reports the peak memory it takes
// above the same loop without recording, and its CPU time next to ffmpeg remuxing the same
// pictures with "-c copy". Usage: bench_media_avi [work folder]   (default: a folder in /tmp)
#include "AviWriter.h"
#include "CaptureRecorder.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavlin;

namespace
{

// kPictures stays under 65,536, so the two bytes MakeVariant writes give every picture a value of
// its own.
constexpr int kPictures = 9999;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kRate = 10.0F;

using Bytes = std::vector<uint8_t>;

// A camera-like picture: smooth gradient plus noise, so it compresses to a realistic size.
Bytes EncodePicture()
{
    // Builds one 640 x 480 RGB picture at quality 75 through libjpeg's memory destination. The
    // fixed seed makes every run produce the same bytes.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(kWidth * 3);
    unsigned seed = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245U + 12345U;
            const int noise = int((seed >> 16) % 24);
            // Each channel adds the same noise draw to its own gradient. For x = 320, y = 240 and
            // noise 10, red is 320*200/640+10 = 110, green is 240*200/480+10 = 110 and blue is
            // 560*100/640+10 = 97, each masked to one byte.
            row[size_t(x * 3)] = uint8_t((x * 200 / kWidth + noise) & 0xFF);
            row[size_t(x * 3 + 1)] = uint8_t((y * 200 / kHeight + noise) & 0xFF);
            row[size_t(x * 3 + 2)] = uint8_t(((x + y) * 100 / kWidth + noise) & 0xFF);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    // A comment segment right after SOI gives every picture two bytes of its own.
    Bytes jpeg(outSize + 6);
    // These eight bytes take the place of the encoder's first two bytes, which the copy below
    // skips with out + 2. The picture therefore grows by 6 bytes to outSize + 6, and offsets 6 and
    // 7 are the two bytes MakeVariant later overwrites.
    const uint8_t comment[] = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 0x00, 0x00};
    std::memcpy(jpeg.data(), comment, sizeof comment);
    std::memcpy(jpeg.data() + sizeof comment, out + 2, outSize - 2);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return jpeg;
}

void MakeVariant(Bytes &picture, int i)
{
    // Writes i as two big-endian bytes, so i = 9998 gives 39 and 14. The rest of the picture stays
    // equal to base, so only these two bytes differ from one picture to the next.
    picture[6] = uint8_t(i >> 8);
    picture[7] = uint8_t(i);
}

// Returns the VmHWM value in kB. strtol skips the spaces after the colon and stops at the unit,
// and -1 means no such line was found.
long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Linux resets the peak to the current RSS on "5" (since 4.0).
void ResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Adds user and system time. Seconds and microseconds are summed separately before the division,
// so 1 s 700000 us plus 0 s 500000 us gives 1 + 1.2 = 2.2 s.
double CpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Phase {
    long peakKb = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Resets the peak before running work, so peakKb is the highest RSS since this phase began rather
// than since the process started. CPU is process time and wall time comes from the monotonic
// clock, each taken as the difference across work.
Phase Measure(const std::function<void()> &work)
{
    ResetPeakRss();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    work();
    timespec t1{};
    clock_gettime(CLOCK_MONOTONIC, &t1);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return {PeakRssKb(), CpuSeconds(after) - CpuSeconds(before),
            double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9};
}

// Runs a program and returns its user + system CPU seconds, or a negative value on failure.
double ChildCpuSeconds(const std::vector<std::string> &argv)
{
    // In the child, args points into argv's strings, which stay alive until execvp replaces the
    // process. If execvp fails, _exit(127) makes the parent see a non-zero exit and return -1.
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 fills usage with the child's CPU, not this process's. A failed fork, a death by signal
    // or a non-zero exit each return -1.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return CpuSeconds(usage);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    const Bytes base = EncodePicture();
    Bytes picture = base;
    // volatile sink reads a byte of each copy, so the idle loop's copies are not removed and stay
    // comparable with the recording loops.
    volatile uint64_t sink = 0;

    // The same loop without recording: the control's picture copy and nothing else.
    const Phase idle = Measure([&] {
        for (int i = 0; i < kPictures; ++i) {
            picture = base;
            MakeVariant(picture, i);
            sink = sink + picture[size_t(i) % picture.size()];
        }
    });

    const QString aviName = folder + QStringLiteral("/writer.avi");
    // status stays -1 unless the writer phase reaches CloseFile, and main returns 1 for any
    // non-zero status.
    int status = -1;
    const Phase writer = Measure([&] {
        AviWriter w;
        for (int i = 0; i < kPictures; ++i) {
            picture = base;
            MakeVariant(picture, i);
            w.AddFrame(picture.data(), picture.size(), folder, QStringLiteral("bench"), kRate);
        }
        status = w.CloseFile(kRate, aviName);
    });

    // The same pictures through the capture recorder as the control drives it: one AVI file of
    // 9,999 pictures with the measured rate.
    class NullHost : public CaptureRecorderHost
    {
        void ShowRecordStatus(const QString &) override {}
        void ShowIndicator(int, int) override {}
        void SetRecordMenuText(const QString &) override {}
        void PostWarning(const QString &, const QString &text) override
        {
            std::fprintf(stderr, "warning: %s\n", text.toLocal8Bit().constData());
        }
    } host;
    // This is the recorder's clock. Each picture moves it on by 100 ms, the interval of kRate
    // pictures per second, and the lambda reads it by reference so it sees each step.
    int64_t nowMs = 0;
    int recorderFiles = 0;
    const Phase recorder = Measure([&] {
        CaptureRecorder r(host, [&nowMs] { return nowMs; });
        r.SetAviPath(folder);
        r.SetAviPre(QStringLiteral("rec"));
        r.SetJpgNumInAvi(kPictures);
        r.SetAvi(true);
        for (int i = 0; i < kPictures; ++i) {
            nowMs += 100;
            picture = base;
            MakeVariant(picture, i);
            r.RecordPicture(picture.data(), picture.size());
        }
        recorderFiles = r.AviFilesCompleted();
        r.SetAvi(false);
    });

    // ffmpeg gets the same pictures once as one Motion-JPEG stream and once as files.
    const std::string mjpeg = (folder + QStringLiteral("/pictures.mjpeg")).toStdString();
    {
        std::ofstream out(mjpeg, std::ios::binary);
        for (int i = 0; i < kPictures; ++i) {
            picture = base;
            MakeVariant(picture, i);
            out.write(reinterpret_cast<const char *>(picture.data()),
                      std::streamsize(picture.size()));
        }
    }
    const std::string picDir = (folder + QStringLiteral("/pictures")).toStdString();
    QDir().mkpath(QString::fromStdString(picDir));
    for (int i = 0; i < kPictures; ++i) {
        picture = base;
        MakeVariant(picture, i);
        char name[64];
        // Five-digit names from p00000 to p09998 match the %05d pattern given to ffmpeg below, so
        // the image2 input reads them in order.
        std::snprintf(name, sizeof name, "/p%05d.jpg", i);
        std::ofstream(picDir + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(picture.data()), std::streamsize(picture.size()));
    }
    const std::string out1 = (folder + QStringLiteral("/ffmpeg-stream.avi")).toStdString();
    const std::string out2 = (folder + QStringLiteral("/ffmpeg-files.avi")).toStdString();
    const double ffStream = ChildCpuSeconds({"ffmpeg", "-v", "error", "-y", "-f", "mjpeg",
                                             "-framerate", "10", "-i", mjpeg, "-c", "copy", out1});
    const double ffFiles =
        ChildCpuSeconds({"ffmpeg", "-v", "error", "-y", "-f", "image2", "-framerate", "10", "-i",
                         picDir + "/p%05d.jpg", "-c", "copy", out2});

    // Both differences take the idle loop out of the recording phase, leaving what AviWriter
    // itself costs. The kB figure is a plain subtraction and can be negative if the idle peak was
    // the higher one.
    const long extraKb = writer.peakKb - idle.peakKb;
    const double writerCpu = writer.cpuSeconds - idle.cpuSeconds;
    std::printf("## AVI writer\n\n");
    std::printf("`bench_media_avi` (bench/media/AviRecordingBench.cpp): %d pictures of %d x %d, "
                "%zu bytes each, one AVI file at %.1f pictures/s, written to %s.\n\n",
                kPictures, kWidth, kHeight, base.size(), double(kRate),
                folder.toLocal8Bit().constData());
    std::printf("| Measure | Value |\n|---|---|\n");
    std::printf("| CloseFile status | %d |\n", status);
    std::printf("| Peak RSS without recording (VmHWM) | %ld kB |\n", idle.peakKb);
    std::printf("| Peak RSS recording | %ld kB |\n", writer.peakKb);
    std::printf("| Recording above not recording | %ld kB (aim: under 8192 kB) |\n", extraKb);
    std::printf("| AviWriter CPU (recording loop minus idle loop) | %.3f s |\n", writerCpu);
    std::printf("| AviWriter wall time | %.3f s |\n", writer.wallSeconds - idle.wallSeconds);
    std::printf("| CaptureRecorder above not recording (files written: %d) | %ld kB |\n",
                recorderFiles, recorder.peakKb - idle.peakKb);
    std::printf("| CaptureRecorder CPU (recording loop minus idle loop) | %.3f s |\n",
                recorder.cpuSeconds - idle.cpuSeconds);
    std::printf("| ffmpeg -f mjpeg -c copy, same pictures as one stream | %.3f s CPU |\n",
                ffStream);
    std::printf("| ffmpeg -f image2 -c copy, same pictures as files | %.3f s CPU |\n", ffFiles);
    // CPU meets the aim only when the stream run succeeded and the writer used no more than the
    // cheaper of the two ffmpeg runs. A failed file run (negative) is left out of the minimum, so
    // ffStream 0.8 with ffFiles -1 compares against 0.8.
    std::printf("\nAim met: memory %s, CPU %s (no more than the cheaper ffmpeg run).\n",
                extraKb < 8192 ? "yes" : "no",
                ffStream > 0 && writerCpu <= std::min(ffStream, ffFiles > 0 ? ffFiles : ffStream)
                    ? "yes"
                    : "no");
    (void)sink;
    return status == 0 ? 0 : 1;
}
