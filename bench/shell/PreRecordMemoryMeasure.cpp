// SPDX-License-Identifier: MIT
// What pre-record costs in memory: sixteen Vistrel controls, each watching its own camera served
// by varnex-sim (another process, so its memory is not counted), set as the station's viewers
// are (RecordEveryPicture, WriteInBackground, DecodeInBackground) and keeping --pre-record
// seconds. After --seconds it prints the pictures and bytes the controls keep and the process's
// resident memory; a run with --pre-record 0 gives the same process without pre-record.
//
// Usage: shell_prerecord_measure --base-port P [--cameras N] [--seconds N] [--pre-record S]
//            [--pre-record-bytes B] [--login USER:PASS] [--shown]
//   --shown   the controls in a 4 x 4 grid of 320 x 240 panes (default: hidden, so nothing is
//             decoded and a shared machine still receives every picture)

#include "CaptureRecorder.h"
#include "Vistrel.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// VmRSS or VmHWM of this process, in KiB.
long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLong();
    }
    return -1;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int basePort = 0;
    int cameras = 16;
    int seconds = 10;
    int preRecord = 5;
    int preRecordBytes = tavlin::CaptureRecorder::kDefaultPreRecordBytes;
    bool shown = false;
    QString login = QStringLiteral("admin:admin");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--shown")) {
            shown = true;
            continue;
        }
        const QString value = i + 1 < args.size() ? args[++i] : QString();
        if (option == QLatin1String("--base-port"))
            basePort = value.toInt();
        else if (option == QLatin1String("--cameras"))
            cameras = value.toInt();
        else if (option == QLatin1String("--seconds"))
            seconds = value.toInt();
        else if (option == QLatin1String("--pre-record"))
            preRecord = value.toInt();
        else if (option == QLatin1String("--pre-record-bytes"))
            preRecordBytes = value.toInt();
        else if (option == QLatin1String("--login"))
            login = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    if (basePort <= 0 || cameras < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: shell_prerecord_measure --base-port P [--cameras N] "
                             "[--seconds N] [--pre-record S] [--pre-record-bytes B] "
                             "[--login USER:PASS] [--shown]\n");
        return 2;
    }

    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<std::unique_ptr<tavlin::Vistrel>> controls;
    for (int i = 0; i < cameras; ++i) {
        auto control = std::make_unique<tavlin::Vistrel>();
        control->setFixedSize(320, 240);
        grid->addWidget(control.get(), i / 4, i % 4);
        controls.push_back(std::move(control));
    }
    window.show();
    runFor(200); // the controls' windows exist
    const long before = statusKib("VmRSS");
    for (int i = 0; i < cameras; ++i) {
        tavlin::Vistrel &control = *controls[std::size_t(i)];
        if (!shown)
            control.hide();
        control.put_DecodeAtShownSize(1);
        control.put_DecodeInBackground(1);
        control.put_RecordEveryPicture(1);
        control.put_WriteInBackground(1);
        control.put_ConnectInBackground(1);
        control.put_PreRecordBytes(preRecordBytes);
        control.put_PreRecordSeconds(preRecord);
        control.put_URL(QStringLiteral("http://%1@127.0.0.1:%2").arg(login).arg(basePort + i));
    }
    runFor(seconds * 1000);

    size_t keptBytes = 0;
    size_t keptPictures = 0;
    for (const auto &control : controls) {
        keptBytes += control->Recorder().PreRecordHeldBytes();
        keptPictures += control->Recorder().PreRecordHeldPictures();
    }
    const long after = statusKib("VmRSS");
    std::printf("cameras %d, pre-record %d s (at most %d bytes each), %s, after %d s\n", cameras,
                preRecord, preRecordBytes, shown ? "shown 4 x 4" : "hidden", seconds);
    std::printf("kept per camera: %.1f pictures (%.1f per kept second), %.2f MiB (%.1f KiB per "
                "picture)\n",
                double(keptPictures) / cameras,
                preRecord > 0 ? double(keptPictures) / cameras / preRecord : 0.0,
                double(keptBytes) / cameras / 1048576.0,
                keptPictures ? double(keptBytes) / double(keptPictures) / 1024.0 : 0.0);
    std::printf("kept, all cameras: %.1f MiB\n", double(keptBytes) / 1048576.0);
    std::printf("resident: %.1f MiB before connecting, %.1f MiB after (%+.1f MiB), peak %.1f "
                "MiB\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0,
                statusKib("VmHWM") / 1024.0);
    for (const auto &control : controls)
        control->RequestStop();
    controls.clear();
    return 0;
}
