// SPDX-License-Identifier: MIT
// Sixteen Vistrel controls in one window, each showing its own camera at 30 pictures/s of
// 640 x 480. Reports the controls' CPU per camera, the pictures shown per second, pictures the
// control received but did not show, and the delay from a picture's last byte leaving the
// camera to the first paint of the pane that shows it.
//
// The cameras are light feeders in this process (pre-encoded pictures, no encoding while
// measuring); their threads' CPU is measured and taken out of the process's CPU. With
// --base-port the controls watch cameras served elsewhere (varnex-sim) instead, and the delay is
// not measured (it needs the feeders' send times).
//
// Usage: bench_shell_grid [--seconds N] [--cameras N] [--rate FPS] [--interval MS]
//            [--pictures DIR] [--base-port P [--login USER:PASS]] [--layout 16|4|0]
//            [--shown-size] [--background] [--spread] [--record DIR] [--mjpeg]
//   --pictures DIR  the feeders send DIR's *.jpg (name order) instead of rendered pictures
//   --layout 16     every control in a 4 x 4 grid of 320 x 240 panes (the default)
//   --layout 4      the first four in a 2 x 2 grid of 640 x 480 panes, the others hidden, as the
//                   station's layout 4 places them
//   --layout 0      every control hidden
//   --shown-size    DecodeAtShownSize on
//   --background    DecodeInBackground on
//   --spread        the feeders' cameras keep clocks of their own: camera i sends i/N of an
//                   interval after camera 0, instead of all sixteen sending at the same moment
//   --record DIR    every control records every picture into AVI files in DIR while measured,
//                   as the station's viewers do (RecordEveryPicture, WriteInBackground)
//   --mjpeg         with --base-port: the cameras are MJPEG-over-HTTP cameras (varnex-sim
//                   --mjpeg), watched as CameraKind 1 at /video.mjpg
//
// It also reports the window thread's longest stall: the longest gap between two runs of a
// 10 ms timer on it, less the 10 ms.

#include "FrameRenderer.h"
#include "PicturePane.h"
#include "Vistrel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QTimer>

#include "CaptureRecorder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kCycle = 30; // pictures pre-encoded per camera; their sequence is in APP1

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

int64_t cpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t processCpuNs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto ns = [](const timeval &tv) {
        return static_cast<int64_t>(tv.tv_sec) * 1'000'000'000 + tv.tv_usec * 1000;
    };
    return ns(ru.ru_utime) + ns(ru.ru_stime);
}

// The sequence number the simulator's renderer puts after "VXSIM\0" in APP1.
int64_t sequenceOf(const QByteArray &jpeg)
{
    const int at = jpeg.left(64).indexOf(QByteArray("VXSIM\0", 6));
    if (at < 0 || jpeg.size() < at + 14)
        return -1;
    uint64_t seq = 0;
    for (int i = 0; i < 8; ++i) // big-endian
        seq = (seq << 8) | static_cast<uint8_t>(jpeg.at(at + 6 + i));
    return static_cast<int64_t>(seq);
}

// Where the sequence number sits in a picture that sequenceOf reads, or -1.
int sequenceOffset(const std::string &jpeg)
{
    const size_t at = jpeg.substr(0, 64).find(std::string("VXSIM\0", 6));
    return at == std::string::npos || jpeg.size() < at + 14 ? -1 : static_cast<int>(at + 6);
}

// `jpeg` with an APP1 segment carrying `sequence` the way the simulator's renderer writes it,
// right after the start-of-image marker, so a picture from a folder can be told apart on paint.
std::string withSequence(const QByteArray &jpeg, uint64_t sequence)
{
    std::string app1 = "\xFF\xE1";
    const uint16_t length = 2 + 6 + 8;
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    app1.append("VXSIM\0", 6);
    for (int i = 7; i >= 0; --i)
        app1 += static_cast<char>((sequence >> (8 * i)) & 0xFF);
    return jpeg.left(2).toStdString() + app1 + jpeg.mid(2).toStdString();
}

// kCycle pictures from the folder's *.jpg in name order (repeated when it holds fewer).
std::vector<std::string> folderPictures(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    std::vector<std::string> pictures;
    for (int seq = 0; seq < kCycle && !names.isEmpty(); ++seq) {
        QFile file(QDir(folder).filePath(names.at(seq % names.size())));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        pictures.push_back(withSequence(file.readAll(), static_cast<uint64_t>(seq)));
    }
    return pictures;
}

bool sendAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const std::string &data)
{
    return sendAll(fd, data.data(), data.size());
}

// One camera: answers the log-in and version queries and serves the push stream.
class Feeder
{
public:
    // `phase`: how long after its stream opens the camera sends its first picture.
    Feeder(const std::vector<std::string> *pictures, int rate, std::chrono::microseconds phase)
        : m_pictures(pictures), m_rate(rate), m_phase(phase)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~Feeder()
    {
        m_stop.store(true);
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_acceptor.join();
        std::vector<std::thread> handlers;
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
            handlers.swap(m_handlers);
        }
        for (auto &t : handlers)
            t.join();
    }

    uint16_t port() const { return m_port; }
    // When the last byte of the picture numbered `sequence` was sent, or 0 if it was not.
    int64_t sentAt(int64_t sequence)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sentAt.find(sequence);
        return it == m_sentAt.end() ? 0 : it->second;
    }
    uint64_t sent() const { return m_sent.load(); }

    // CPU of the threads that serve this camera so far.
    int64_t cpuNs()
    {
        std::lock_guard lock(m_mutex);
        int64_t total = m_finishedCpuNs;
        for (pthread_t t : m_streams) {
            clockid_t clock{};
            if (pthread_getcpuclockid(t, &clock) == 0)
                total += ::cpuNs(clock);
        }
        return total;
    }

private:
    void acceptLoop()
    {
        while (!m_stop.load()) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_handlers.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, static_cast<size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const auto answer = [fd](const std::string &body) {
            sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
        };
        if (line.find("/GetData.cgi") != std::string::npos) {
            stream(fd);
        } else if (line.find("/GetMyself.cgi") != std::string::npos) {
            answer("Administrator");
        } else if (line.find("/GetVer.cgi") != std::string::npos) {
            answer("CamVer = 506\n");
        } else if (line.find("/GetCapability.cgi") != std::string::npos) {
            answer("Resolution = 255\nQuality = 31\n");
        } else {
            answer("ok");
        }
        ::shutdown(fd, SHUT_RDWR);
        std::lock_guard lock(m_mutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
        ::close(fd);
    }

    void stream(int fd)
    {
        {
            std::lock_guard lock(m_mutex);
            m_streams.push_back(pthread_self());
        }
        const int64_t startCpu = ::cpuNs(CLOCK_THREAD_CPUTIME_ID);
        const std::string boundary = "--myboundary";
        // Open, 640 x 480, medium quality, administrator, image values 128, 50 Hz.
        const std::string block = "01" + std::string(13, '0') + "128128" + "320" + "000001" + "00" +
                                  std::string(25, '0') + "128" + "000000" + "128128" + "01" +
                                  std::string(7, '0') + "0" + "0000" + "0";
        const std::string status =
            boundary + "\r\nContent-Type: text/plain\r\n\r\n" + block + "\r\n";
        sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;"
                    "boundary=myboundary\r\n\r\n");
        auto next = Clock::now() + m_phase;
        std::this_thread::sleep_until(next);
        for (uint64_t cycle = 0; !m_stop.load(); ++cycle) {
            const std::string &jpeg = m_pictures->at(cycle % kCycle);
            const std::string head =
                status + boundary +
                "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
                "\r\n\r\n";
            std::string out = head + jpeg + "\r\n";
            // Every picture sent carries a number of its own, so a paint is matched with its
            // own send.
            const int64_t seq = m_nextSequence.fetch_add(1);
            if (const int offset = sequenceOffset(jpeg); offset >= 0) {
                for (int i = 0; i < 8; ++i)
                    out[head.size() + static_cast<size_t>(offset + i)] =
                        static_cast<char>((static_cast<uint64_t>(seq) >> (8 * (7 - i))) & 0xFF);
            }
            // The picture's last byte (its end marker's D9) and what follows it go out after the
            // send time is noted: no paint can come before it.
            const size_t beforeLast = out.size() - 3;
            if (!sendAll(fd, out.data(), beforeLast))
                break;
            {
                const int64_t sentNs = nowNs();
                std::lock_guard lock(m_mutex);
                m_sentAt[seq] = sentNs;
            }
            if (!sendAll(fd, out.data() + beforeLast, 3))
                break;
            m_sent.fetch_add(1);
            next += std::chrono::microseconds(1'000'000 / m_rate);
            std::this_thread::sleep_until(next);
        }
        std::lock_guard lock(m_mutex);
        m_streams.erase(
            std::remove_if(m_streams.begin(), m_streams.end(),
                           [](pthread_t t) { return pthread_equal(t, pthread_self()); }),
            m_streams.end());
        m_finishedCpuNs += ::cpuNs(CLOCK_THREAD_CPUTIME_ID) - startCpu;
    }

    const std::vector<std::string> *m_pictures;
    int m_rate;
    std::chrono::microseconds m_phase;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_handlers;
    std::vector<int> m_open;
    std::vector<pthread_t> m_streams;
    int64_t m_finishedCpuNs = 0;
    std::map<int64_t, int64_t> m_sentAt; // sequence to send time; guarded by m_mutex
    std::atomic<int64_t> m_nextSequence{0};
    std::atomic<uint64_t> m_sent{0};
};

// Notes the first paint of every new picture of a pane: its number and when. The delays are
// worked out after the run, when the feeder has noted every send time.
class PaintWatch : public QObject
{
public:
    struct Paint {
        int64_t sequence;
        int64_t atNs;
    };

    explicit PaintWatch(const bool *measuring) : m_measuring(measuring) {}

    const std::vector<Paint> &paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *pane = static_cast<tavlin::PicturePane *>(watched);
            const int64_t seq = sequenceOf(pane->LastPicture());
            if (seq >= 0 && seq != m_lastSeq) {
                m_lastSeq = seq;
                if (*m_measuring)
                    m_paints.push_back({seq, nowNs()});
            }
        }
        return false;
    }

private:
    const bool *m_measuring;
    std::vector<Paint> m_paints;
    int64_t m_lastSeq = -1;
};

// Pictures in the AVI files of a folder, from each file's main header (dwTotalFrames).
uint64_t picturesInAvis(const QString &folder)
{
    uint64_t total = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.avi")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(52);
        if (head.size() == 52)
            total += uint8_t(head[48]) | uint8_t(head[49]) << 8 | uint8_t(head[50]) << 16 |
                     uint32_t(uint8_t(head[51])) << 24;
    }
    return total;
}

double percentile(std::vector<int64_t> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return static_cast<double>(v.at(i)) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 20;
    int cameras = 16;
    int rate = 30;
    int interval = 0;
    int basePort = 0;
    int layout = 16;
    bool shownSize = false;
    bool background = false;
    bool spread = false;
    bool mjpeg = false;
    QString folder;
    QString recordFolder;
    QString login = QStringLiteral("admin:admin");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--shown-size")) {
            shownSize = true;
            continue;
        }
        if (option == QLatin1String("--background")) {
            background = true;
            continue;
        }
        if (option == QLatin1String("--spread")) {
            spread = true;
            continue;
        }
        if (option == QLatin1String("--mjpeg")) {
            mjpeg = true;
            continue;
        }
        const QString value = args.value(++i);
        const int v = value.toInt();
        if (option == QLatin1String("--seconds"))
            seconds = v;
        else if (option == QLatin1String("--cameras"))
            cameras = std::clamp(v, 1, 16);
        else if (option == QLatin1String("--rate"))
            rate = std::max(1, v);
        else if (option == QLatin1String("--interval"))
            interval = v;
        else if (option == QLatin1String("--pictures"))
            folder = value;
        else if (option == QLatin1String("--base-port"))
            basePort = v;
        else if (option == QLatin1String("--login"))
            login = value;
        else if (option == QLatin1String("--record"))
            recordFolder = value;
        else if (option == QLatin1String("--layout") && (v == 16 || v == 4 || v == 0))
            layout = v;
        else {
            std::fprintf(stderr, "bench_shell_grid: unknown option or value: %s\n",
                         qPrintable(option));
            return 2;
        }
    }

    std::vector<std::string> pictures;
    if (!folder.isEmpty()) {
        pictures = folderPictures(folder);
        if (pictures.empty()) {
            std::fprintf(stderr, "bench_shell_grid: no readable *.jpg in %s\n", qPrintable(folder));
            return 2;
        }
    }
    vxsim::FrameRenderer renderer;
    for (int seq = 0; basePort == 0 && pictures.empty() && seq < kCycle; ++seq) {
        vxsim::FrameRenderer::Picture picture;
        picture.sequence = static_cast<uint64_t>(seq);
        picture.caption = "CAM";
        const std::vector<uint8_t> jpeg = renderer.render(picture);
        pictures.emplace_back(jpeg.begin(), jpeg.end());
    }
    while (basePort == 0 && pictures.size() < static_cast<size_t>(kCycle))
        pictures.push_back(pictures.front()); // a short folder still fills the cycle

    // Layout 4 places the first four controls at 640 x 480 and hides the rest, as the station
    // does; the other layouts keep the 4 x 4 grid of 320 x 240.
    const int perRow = layout == 4 ? 2 : 4;
    const QSize paneSize = layout == 4 ? QSize(640, 480) : QSize(320, 240);
    const int shownCount = layout == 16 ? cameras : layout == 4 ? std::min(cameras, 4) : 0;
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<std::unique_ptr<Feeder>> feeders;
    std::vector<tavlin::Vistrel *> controls;
    for (int i = 0; i < cameras; ++i) {
        // The controls open their streams within a few milliseconds of each other, so the
        // cameras are in phase unless each is given an offset of its own.
        const auto phase = std::chrono::microseconds(spread ? 1'000'000LL * i / rate / cameras : 0);
        if (basePort == 0)
            feeders.push_back(std::make_unique<Feeder>(&pictures, rate, phase));
        auto *control = new tavlin::Vistrel(&window);
        control->setMinimumSize(paneSize);
        grid->addWidget(control, i / perRow, i % perRow);
        controls.push_back(control);
        if (i >= shownCount)
            control->hide();
    }
    const int rows = std::max(1, (std::max(shownCount, 1) + perRow - 1) / perRow);
    window.resize(perRow * paneSize.width(), rows * paneSize.height());
    window.show();

    bool measuring = false;
    std::vector<std::unique_ptr<PaintWatch>> watches;
    for (int i = 0; i < cameras; ++i) {
        tavlin::Vistrel *control = controls.at(static_cast<size_t>(i));
        control->put_ShowIntervalTime(interval);
        control->put_DecodeAtShownSize(shownSize ? 1 : 0);
        control->put_DecodeInBackground(background ? 1 : 0);
        if (!recordFolder.isEmpty()) {
            control->put_RecordEveryPicture(1);
            control->put_WriteInBackground(1);
            control->put_AviPath(recordFolder);
            control->put_AviPre(QStringLiteral("cam%1").arg(i + 1));
        }
        if (basePort != 0) {
            control->put_CameraKind(mjpeg ? 1 : 0);
            control->put_URL(QStringLiteral("http://%1@127.0.0.1:%2%3")
                                 .arg(login)
                                 .arg(basePort + i)
                                 .arg(mjpeg ? QStringLiteral("/video.mjpg") : QString()));
            continue;
        }
        watches.push_back(std::make_unique<PaintWatch>(&measuring));
        control->Pane(0)->installEventFilter(watches.back().get());
        control->put_URL(QStringLiteral("http://admin:pw@127.0.0.1:%1").arg(feeders.at(i)->port()));
    }

    // A local loop: quitting the application would close the window, and with it every
    // control's window and session.
    const auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(3000); // connected and streaming
    for (tavlin::Vistrel *c : controls) {
        if (!c->WindowExists() || c->Session().LastWorkerResult() != -1)
            std::fprintf(stderr, "control not streaming: window %d, worker %d, status '%s'\n",
                         c->WindowExists() ? 1 : 0, c->Session().LastWorkerResult(),
                         c->Session().StatusText().c_str());
    }

    struct Snapshot {
        int64_t processCpu = 0;
        int64_t feederCpu = 0;
        uint64_t sent = 0;
        uint64_t received = 0;
        uint64_t displayed = 0;
        uint64_t cut = 0;
        uint64_t dropped = 0;
        int64_t wall = 0;
    };
    const auto snapshot = [&] {
        Snapshot s;
        s.wall = nowNs();
        s.processCpu = processCpuNs();
        for (auto &f : feeders) {
            s.feederCpu += f->cpuNs();
            s.sent += f->sent();
        }
        for (tavlin::Vistrel *c : controls) {
            s.received += c->PicturesReceived();
            s.displayed += c->PicturesDisplayed();
            s.cut += c->Session().FramesCut();
            s.dropped += c->Session().FramesDropped();
        }
        return s;
    };
    // The window thread's stalls: how late a 10 ms timer comes at worst.
    QElapsedTimer sinceTick;
    int64_t longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max<int64_t>(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    for (tavlin::Vistrel *c : controls) {
        if (!recordFolder.isEmpty())
            c->put_Avi(1);
    }
    measuring = true;
    sinceTick.start();
    ticker.start();
    const Snapshot a = snapshot();
    runFor(seconds * 1000);
    const Snapshot b = snapshot();
    ticker.stop();
    measuring = false;
    uint64_t recorded = 0;
    uint64_t recordDropped = 0;
    if (!recordFolder.isEmpty()) {
        for (tavlin::Vistrel *c : controls) {
            c->put_Avi(0);
            c->Recorder().WaitForMoves(std::chrono::seconds(30));
            recordDropped += c->Recorder().PicturesDropped();
        }
        recorded = picturesInAvis(recordFolder);
    }

    const double wallS = static_cast<double>(b.wall - a.wall) / 1e9;
    const double controlCpuS =
        static_cast<double>((b.processCpu - a.processCpu) - (b.feederCpu - a.feederCpu)) / 1e9;
    std::vector<int64_t> all;
    for (size_t i = 0; i < watches.size(); ++i) {
        for (const PaintWatch::Paint &paint : watches.at(i)->paints()) {
            const int64_t sent = feeders.at(i)->sentAt(paint.sequence);
            if (sent != 0)
                all.push_back(paint.atNs - sent);
        }
    }
    const uint64_t validCut = (b.cut - a.cut) - (b.dropped - a.dropped);

    std::printf("| Measure | Value |\n|---|---|\n");
    if (basePort != 0)
        std::printf("| Cameras | %d served from port %d, ShowIntervalTime %d |\n", cameras,
                    basePort, interval);
    else
        std::printf("| Cameras, rate, picture | %d, %d/s, %zu bytes, ShowIntervalTime %d, %s |\n",
                    cameras, rate, pictures.front().size(), interval,
                    spread ? "phases spread" : "in phase");
    std::printf("| Shown, hidden, pane size, DecodeAtShownSize, DecodeInBackground | %d, %d, %d x "
                "%d, %d, %d |\n",
                shownCount, cameras - shownCount, paneSize.width(), paneSize.height(),
                shownSize ? 1 : 0, background ? 1 : 0);
    std::printf("| Measured for | %.1f s |\n", wallS);
    std::printf("| Control CPU per camera (process minus feeders) | %.2f %% of one core |\n",
                100.0 * controlCpuS / wallS / cameras);
    std::printf("| Feeder CPU, all cameras | %.2f %% of one core |\n",
                100.0 * static_cast<double>(b.feederCpu - a.feederCpu) / 1e9 / wallS);
    if (basePort == 0)
        std::printf("| Pictures sent per camera | %.2f /s |\n",
                    static_cast<double>(b.sent - a.sent) / wallS / cameras);
    std::printf("| Valid pictures cut by the session per camera | %.2f /s |\n",
                static_cast<double>(validCut) / wallS / cameras);
    std::printf("| Pictures handed to the display per camera | %.2f /s |\n",
                static_cast<double>(b.received - a.received) / wallS / cameras);
    std::printf("| Pictures shown (decoded and painted) per camera | %.2f /s |\n",
                static_cast<double>(b.displayed - a.displayed) / wallS / cameras);
    std::printf(
        "| Handed over but not shown by the control | %llu |\n",
        static_cast<unsigned long long>((b.received - a.received) - (b.displayed - a.displayed)));
    std::printf("| Last byte sent to first paint: median / 99 %% / max | %.1f / %.1f / %.1f ms "
                "(%zu pictures) |\n",
                percentile(all, 0.5), percentile(all, 0.99), percentile(all, 1.0), all.size());
    std::printf("| Window thread's longest stall | %.1f ms |\n",
                std::max<double>(0, static_cast<double>(longestGapNs) / 1e6 - 10.0));
    if (!recordFolder.isEmpty())
        std::printf("| Pictures recorded per camera (AVI, every picture) | %.2f /s, %llu dropped |\n",
                    static_cast<double>(recorded) / wallS / cameras,
                    static_cast<unsigned long long>(recordDropped));

    for (tavlin::Vistrel *c : controls)
        c->put_URL(QString());
    return 0;
}
