// SPDX-License-Identifier: MIT
#include "RecordingPlayer.h"

#include "AlsaSoundSink.h"
#include "BackgroundJob.h"
#include "GeneralDate.h"
#include "LangStrNS.h"
#include "PlaybackPictureView.h"
#include "RecordingExporter.h"
#include "RecordingPlayback.h"
#include "StationDialogs.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace
{

// These are text numbers looked up in the language file; caption and getMessageOr supply the
// English beside each one when the file has none.
constexpr qint16 kPlayText = 140;
constexpr qint16 kPauseText = 141;
constexpr qint16 kStepBackText = 142;
constexpr qint16 kStepForwardText = 143;
constexpr qint16 kFromText = 145;
constexpr qint16 kToText = 146;
constexpr qint16 kExportText = 147;
constexpr qint16 kAviFilterText = 148;
constexpr qint16 kMatroskaFilterText = 155;
constexpr qint16 kExportFailedMessage = 128;
constexpr qint16 kExportedMessage = 129;
constexpr qint16 kExportRangeMessage = 130;
constexpr qint16 kCannotPlayMessage = 131;
constexpr qint16 kExportedLeavingOutMessage = 138;

struct Speed {
    double factor;
    const char *caption;
};
// The order is the combo box's row order: onSpeedChosen indexes this array by row, and
// kNormalSpeedIndex must stay on the 1.0 entry.
constexpr Speed kSpeeds[] = {
    {0.5, "\u00BD\u00D7"}, {1.0, "1\u00D7"}, {2.0, "2\u00D7"}, {4.0, "4\u00D7"}, {8.0, "8\u00D7"}};
constexpr int kNormalSpeedIndex = 1;
// The range an export proposes: from the picture shown, this long.
constexpr qint64 kProposedExportMs = 60 * 1000;
// The export edits show whole seconds.
const QString kEditFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A station may still have a language file older than these texts.
QString caption(qint16 number, const char *fallback)
{
    const QString text = LangStrNS::getString(number);
    // An empty text, from a file without that number, falls back to the built-in words.
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

// With empty seams you get the ALSA sink and the steady clock.
RecordingPlayer::RecordingPlayer(QWidget *parent) : RecordingPlayer(Seams{}, parent) {}

RecordingPlayer::RecordingPlayer(Seams seams, QWidget *parent) : QWidget(parent)
{
    std::unique_ptr<SoundSink> sound = std::move(seams.sound);
    if (!sound)
        sound = std::make_unique<AlsaSoundSink>();
    // The empty OpenReader lets the playback open recordings with RecordingReader::open.
    m_playback = new RecordingPlayback(std::move(sound), std::move(seams.now), {}, this);
    m_exportJob = new BackgroundJob(this);
    // buildControls connects to m_playback and m_exportJob, so both must exist first;
    // applyCaptions needs the buttons built.
    buildControls();
    applyCaptions();
    connect(m_playback, &RecordingPlayback::pictureChanged, this, &RecordingPlayer::showPicture);
    connect(m_playback, &RecordingPlayback::stateChanged, this, &RecordingPlayer::showState);
    showState();
}

RecordingPlayer::~RecordingPlayer() = default;

void RecordingPlayer::buildControls()
{
    m_view = new PlaybackPictureView(this);
    m_backBtn = new QPushButton(this);
    m_playBtn = new QPushButton(this);
    m_forwardBtn = new QPushButton(this);
    m_speed = new QComboBox(this);
    for (const Speed &speed : kSpeeds)
        m_speed->addItem(QString::fromUtf8(speed.caption), speed.factor);
    m_speed->setCurrentIndex(kNormalSpeedIndex);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_time = new QLabel(this);
    // Wide enough for any time from the start, so the controls do not shift as it changes.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(GeneralDate::toText(
                                QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)))) +
                            8);
    m_fromLbl = new QLabel(this);
    m_toLbl = new QLabel(this);
    m_exportFrom = new QDateTimeEdit(this);
    m_exportTo = new QDateTimeEdit(this);
    for (QDateTimeEdit *edit : {m_exportFrom, m_exportTo})
        edit->setDisplayFormat(kEditFormat);
    m_exportBtn = new QPushButton(this);

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_backBtn);
    controls->addWidget(m_playBtn);
    controls->addWidget(m_forwardBtn);
    controls->addWidget(m_speed);
    // The slider takes all the spare width of the row.
    controls->addWidget(m_slider, 1);
    controls->addWidget(m_time);
    auto *exportRow = new QHBoxLayout;
    exportRow->addWidget(m_fromLbl);
    exportRow->addWidget(m_exportFrom);
    exportRow->addWidget(m_toLbl);
    exportRow->addWidget(m_exportTo);
    exportRow->addWidget(m_exportBtn);
    exportRow->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view, 1);
    column->addLayout(controls);
    column->addLayout(exportRow);

    // A small player decodes small pictures: at 8x the decoding is most of its work.
    connect(m_view, &PlaybackPictureView::sizeChanged, m_playback,
            &RecordingPlayback::setPictureFit);
    connect(m_playBtn, &QPushButton::clicked, this, &RecordingPlayer::togglePlay);
    connect(m_backBtn, &QPushButton::clicked, m_playback, &RecordingPlayback::stepBack);
    connect(m_forwardBtn, &QPushButton::clicked, m_playback, &RecordingPlayback::stepForward);
    connect(m_speed, &QComboBox::currentIndexChanged, this, &RecordingPlayer::onSpeedChosen);
    connect(m_slider, &QSlider::valueChanged, this, &RecordingPlayer::onSliderMoved);
    connect(m_exportBtn, &QPushButton::clicked, this, &RecordingPlayer::startExport);
    // The export button is enabled again once the job is over.
    connect(m_exportJob, &BackgroundJob::finished, this, [this] { showState(); });
}

void RecordingPlayer::applyCaptions()
{
    m_backBtn->setText(caption(kStepBackText, "|\u25C0"));
    m_forwardBtn->setText(caption(kStepForwardText, "\u25B6|"));
    m_fromLbl->setText(caption(kFromText, "From"));
    m_toLbl->setText(caption(kToText, "To"));
    m_exportBtn->setText(caption(kExportText, "Export..."));
    showState();
}

bool RecordingPlayer::isExporting() const
{
    return m_exportJob->isRunning();
}

qint64 RecordingPlayer::rangeStartMs() const
{
    const RecordingSpans &spans = m_playback->spans();
    // The slider's zero is the first recording's start; with no recordings it is 0.
    return spans.isEmpty() ? 0 : spans.front().start.toMSecsSinceEpoch();
}

void RecordingPlayer::play(const RecordingSpans &cameraSpans, const QDateTime &from)
{
    m_reportedError.clear();
    m_playback->load(cameraSpans, from);
    const qint64 startMs = rangeStartMs();
    const qint64 endMs = cameraSpans.isEmpty()
                             ? startMs
                             : std::max(startMs, cameraSpans.back().end.toMSecsSinceEpoch());
    // The slider counts whole seconds. Example: recordings from 10:00:00 to 11:30:00 give a range
    // of 0 to 5400.
    m_slider->setRange(0, int((endMs - startMs) / 1000));
    // The proposed start is the picture shown, or `from` when nothing could be loaded.
    QDateTime exportFrom = m_playback->pictureTime().isValid() ? m_playback->pictureTime() : from;
    m_exportFrom->setDateTime(exportFrom);
    // The proposed end is 60 s after the start, but not past the last recording's end, unless the
    // start is already later than that end. Example: a start of 11:29:30 with the end at 11:30:00
    // gives 11:30:00.
    m_exportTo->setDateTime(
        QDateTime::fromMSecsSinceEpoch(std::min(exportFrom.toMSecsSinceEpoch() + kProposedExportMs,
                                                std::max(endMs, exportFrom.toMSecsSinceEpoch()))));
    // A message box appears only when recordings were given and none of them could be opened.
    if (!m_playback->isLoaded() && !cameraSpans.isEmpty()) {
        StationDialogs::instance().showText(
            this, LangStrNS::getMessageOr(kCannotPlayMessage, "The recording cannot be played: %1")
                      .arg(m_playback->lastError()));
    }
    showPicture();
    showState();
}

void RecordingPlayer::showPicture()
{
    m_view->setPicture(m_playback->picture());
    const QDateTime at = m_playback->pictureTime();
    m_time->setText(at.isValid() ? GeneralDate::toText(at) : QString());
    // The slider is not moved while it is dragged; it is blocked so that setValue does not reach
    // onSliderMoved and seek back.
    if (!m_slider->isSliderDown() && at.isValid()) {
        const QSignalBlocker quiet(m_slider);
        // Example: a picture at 10:02:03.5 with the range starting at 10:00:00 puts the slider at
        // 123.
        m_slider->setValue(int((at.toMSecsSinceEpoch() - rangeStartMs()) / 1000));
    }
    // A recording passed over is told where the time is, not in a box on every file.
    m_time->setToolTip(m_playback->lastError());
}

void RecordingPlayer::showState()
{
    const bool loaded = m_playback->isLoaded();
    m_playBtn->setText(m_playback->isPlaying() ? caption(kPauseText, "Pause")
                                               : caption(kPlayText, "Play"));
    for (QWidget *w : {static_cast<QWidget *>(m_playBtn), static_cast<QWidget *>(m_backBtn),
                       static_cast<QWidget *>(m_forwardBtn), static_cast<QWidget *>(m_speed),
                       static_cast<QWidget *>(m_slider)})
        w->setEnabled(loaded);
    // Only one export runs at a time.
    m_exportBtn->setEnabled(loaded && !m_exportJob->isRunning());
}

void RecordingPlayer::hideEvent(QHideEvent *event)
{
    // Hiding pauses the player, so no timer ticks and no sound plays behind a hidden player.
    if (m_playback->isPlaying())
        m_playback->pause();
    QWidget::hideEvent(event);
}

void RecordingPlayer::togglePlay()
{
    if (m_playback->isPlaying())
        m_playback->pause();
    else
        m_playback->play();
}

void RecordingPlayer::onSpeedChosen(int index)
{
    // The combo box reports -1 when it has no current row; that, and any row outside kSpeeds,
    // changes nothing.
    if (index >= 0 && index < int(std::size(kSpeeds)))
        m_playback->setSpeed(kSpeeds[index].factor);
}

void RecordingPlayer::onSliderMoved(int value)
{
    // Seeking goes by whole seconds; each step of a drag seeks.
    m_playback->seek(QDateTime::fromMSecsSinceEpoch(rangeStartMs() + qint64(value) * 1000));
}

void RecordingPlayer::startExport()
{
    const QDateTime from = m_exportFrom->dateTime();
    const QDateTime to = m_exportTo->dateTime();
    StationDialogs &dialogs = StationDialogs::instance();
    // Equal times are rejected too, so an export always has a length.
    if (to <= from) {
        dialogs.showText(
            this, LangStrNS::getMessageOr(kExportRangeMessage,
                                          "The end of the export must come after its start."));
        return;
    }
    // The worker gets its own copy of the spans, so a later play() cannot change them under it.
    const RecordingSpans spans = m_playback->spans();
    // Not beside the recordings: the storage manager frees space there, and the file lists
    // would show the export as one of the camera's recordings.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // A stream camera's pictures are copied into Matroska, the station's own into AVI.
    const bool matroska = RecordingExporter::exportsMatroska(spans, from, to);
    // The name is "export_" plus the start to the second, with .mkv or .avi to match the container
    // chosen above.
    const QString proposed =
        QDir(folder).filePath(QStringLiteral("export_%1.%2")
                                  .arg(from.toString(QStringLiteral("yyyyMMdd_HHmmss")),
                                       matroska ? QStringLiteral("mkv") : QStringLiteral("avi")));
    const QString path =
        dialogs.saveFileName(this, proposed,
                             matroska ? caption(kMatroskaFilterText, "Matroska files (*.mkv)")
                                      : caption(kAviFilterText, "AVI files (*.avi)"));
    // An empty path means the dialog was closed without a name.
    if (path.isEmpty())
        return;
    m_exportJob->start([this, spans, from, to, path](BackgroundJob::Context &context) {
        const RecordingExporter::Result result = RecordingExporter::exportRange(
            spans, from, to, path, [&context] { return context.cancelled(); });
        // A cancelled job posts nothing: no message and no exportFinished.
        if (context.cancelled())
            return;
        // The result goes back through the context's post and is shown from there, not from the
        // worker.
        context.post([this, result, path] {
            StationDialogs &answer = StationDialogs::instance();
            if (result.ok && result.recordingsLeftOut > 0) {
                answer.showText(this,
                                LangStrNS::getMessageOr(kExportedLeavingOutMessage,
                                                        "%1 pictures were exported to %2. %3 "
                                                        "recordings of another kind could not join "
                                                        "them and were left out.")
                                    .arg(result.pictures)
                                    .arg(path)
                                    .arg(result.recordingsLeftOut));
            } else if (result.ok) {
                answer.showText(this, LangStrNS::getMessageOr(kExportedMessage,
                                                              "%1 pictures were exported to %2.")
                                          .arg(result.pictures)
                                          .arg(path));
            } else {
                answer.showText(this,
                                LangStrNS::getMessageOr(kExportFailedMessage,
                                                        "The recordings could not be exported: %1")
                                    .arg(result.error));
            }
            // exportFinished comes after the message has been shown.
            emit exportFinished(result.ok);
        });
    });
    // This disables the export button while the job runs.
    showState();
}
