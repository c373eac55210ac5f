// SPDX-License-Identifier: MIT
#include "TimelinePage.h"

#include "AppPaths.h"
#include "BackgroundJob.h"
#include "Camera.h"
#include "CameraNS.h"
#include "LangStrNS.h"
#include "RecordingLengthCache.h"
#include "RecordingPlayer.h"
#include "RecordingSpanReader.h"

#include <QPointer>
#include <QVBoxLayout>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr qint16 kCameraText = 1;
// The timeline takes this share of the tab's height, the player the rest.
constexpr int kTimelineStretch = 1;
constexpr int kPlayerStretch = 1;

// Reading the folders keeps both cores busy for a while; the window thread must still answer
// at once. A reading thread gives way to the rest of the process (its nice value is its own).
constexpr int kReaderNiceness = 10;

void yieldToWindowThread()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), kReaderNiceness);
}

struct CameraFolder {
    int row = 0;
    int num = 0;
    QString folder;
    std::shared_ptr<RecordingLengthCache> lengths;
    QString lengthsFile;      // where the lengths are kept between pages and runs of the station
    bool loadLengths = false; // a new page's first reading: the saved lengths first
};

// The lengths of a camera's recordings read at its last reading, kept in the station's data
// folder (not beside the recordings, where the storage manager and the file lists look).
QString lengthsFileOf(int cameraNum)
{
    return AppPaths::dataFolder() + QStringLiteral("/timeline/lengths-%1.dat").arg(cameraNum);
}
} // namespace

TimelinePage::TimelinePage(QWidget *parent, TimelineView::Clock clock) : QWidget(parent)
{
    setObjectName(QStringLiteral("timelinePage"));
    m_view = new TimelineView(this, std::move(clock));
    m_playerArea = new QWidget(this);
    m_playerArea->setObjectName(QStringLiteral("timelinePlayerArea"));
    m_playerArea->setLayout(new QVBoxLayout);
    m_playerArea->layout()->setContentsMargins(0, 0, 0, 0);
    // A click on a camera's row plays that camera's recordings from the moment clicked.
    connect(m_view, &TimelineView::playRequested, this,
            [this](int, const RecordingSpans &cameraSpans, const QDateTime &at) {
                playerForPlaying()->play(cameraSpans, at);
            });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_view, kTimelineStretch);
    layout->addWidget(m_playerArea, kPlayerStretch);
    m_job = new BackgroundJob(this);
    connect(m_job, &BackgroundJob::finished, this, &TimelinePage::loaded);
}

RecordingPlayer *TimelinePage::playerForPlaying()
{
    // Made at the first click: until then the area stays empty, and a window whose timeline
    // tab is never used never lays out a player or opens a sound output.
    if (m_player == nullptr) {
        m_player = new RecordingPlayer(m_playerArea);
        m_playerArea->layout()->addWidget(m_player);
        m_player->show(); // the page is already shown: a widget added now is not, by itself
    }
    return m_player;
}

TimelinePage::~TimelinePage()
{
    m_job->cancel();
}

bool TimelinePage::isLoading() const
{
    return m_job->isRunning();
}

void TimelinePage::reload()
{
    QStringList names;
    std::vector<CameraFolder> cameras;
    for (int i = 0; i < CameraNS::count(); ++i) {
        const Camera *camera = CameraNS::getCamera(i);
        if (camera == nullptr)
            continue;
        names << LangStrNS::getString(kCameraText) + QLatin1Char(' ') +
                     QString::number(camera->Num());
        const std::size_t row = cameras.size();
        const bool newRow = m_lengths.size() <= row;
        if (newRow)
            m_lengths.push_back(std::make_shared<RecordingLengthCache>());
        cameras.push_back({int(row), camera->Num(), camera->VideoPath(), m_lengths[row],
                           lengthsFileOf(camera->Num()), newRow});
    }
    if (names.size() != m_view->rowCount())
        m_view->setRows(names);
    QPointer<TimelineView> view = m_view;
    m_job->start([cameras, view](BackgroundJob::Context &context) {
        // Two threads take the cameras in turn: most of the time goes to the kernel's directory
        // and file calls, which the second core does as well.
        std::atomic<std::size_t> next{0};
        const auto cancelled = [&context] { return context.cancelled(); };
        const auto readCameras = [&] {
            yieldToWindowThread();
            for (std::size_t i = next++; i < cameras.size() && !cancelled(); i = next++) {
                const CameraFolder &camera = cameras[i];
                // Reading a header costs as much as listing the file: the lengths read the
                // last time spare that for every recording not written since.
                if (camera.loadLengths)
                    camera.lengths->load(camera.lengthsFile);
                RecordingSpans spans = RecordingSpanReader::spansOf(
                    camera.num, camera.folder, cancelled, camera.lengths.get());
                if (cancelled())
                    return;
                // Not kept (a data folder it cannot write to): the next page reads them again.
                camera.lengths->saveIfChanged(camera.lengthsFile);
                context.post([view, row = cameras[i].row, spans = std::move(spans)]() mutable {
                    if (view)
                        view->setSpans(row, std::move(spans));
                });
            }
        };
        std::thread helper;
        try {
            helper = std::thread(readCameras);
        } catch (const std::system_error &) {
            // No second thread to be had: this one reads every camera.
        }
        readCameras();
        if (helper.joinable())
            helper.join();
    });
}
