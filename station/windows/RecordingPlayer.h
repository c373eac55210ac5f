// SPDX-License-Identifier: MIT
#pragma once

#include "PlaybackClock.h"
#include "RecordingSpan.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class BackgroundJob;
class PlaybackPictureView;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QSlider;
class RecordingPlayback;
class SoundSink;

// The player inside the playback window: one camera's recordings played one after the other,
// with play/pause, speed (½× to 8×), a step of one picture either way, a position slider over
// the recordings' whole stretch, the time of the picture shown, and the export of a time range
// to one AVI file (chosen with two times; the file name asked through the station's dialogs,
// the copy made off the window thread).
class RecordingPlayer : public QWidget
{
    Q_OBJECT
public:
    // What a test replaces: the sound output (the desktop's ALSA output when null) and the
    // playback clock (the system's steady clock when empty).
    struct Seams {
        std::unique_ptr<SoundSink> sound;
        PlaybackClock::Now now;
    };

    explicit RecordingPlayer(QWidget *parent = nullptr);
    explicit RecordingPlayer(Seams seams, QWidget *parent = nullptr);
    ~RecordingPlayer() override;

    // Writes every caption.
    void applyCaptions();

    // For the tests and the window holding the player.
    RecordingPlayback *playback() const { return m_playback; }
    PlaybackPictureView *pictureView() const { return m_view; }
    QPushButton *playButton() const { return m_playBtn; }
    QPushButton *stepBackButton() const { return m_backBtn; }
    QPushButton *stepForwardButton() const { return m_forwardBtn; }
    QComboBox *speedSelector() const { return m_speed; }
    QSlider *positionSlider() const { return m_slider; }
    QLabel *timeLabel() const { return m_time; }
    QDateTimeEdit *exportFrom() const { return m_exportFrom; }
    QDateTimeEdit *exportTo() const { return m_exportTo; }
    QPushButton *exportButton() const { return m_exportBtn; }
    bool isExporting() const;

public slots:
    // Plays the camera's recordings (in time order) from `from` on.
    void play(const RecordingSpans &cameraSpans, const QDateTime &from);

signals:
    // An export has ended, written or not.
    void exportFinished(bool written);

protected:
    // A player that is no longer seen (its window closed, another tab chosen) pauses, so its
    // sound does not go on behind the operator's back.
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void showPicture();
    void showState();
    void togglePlay();
    void onSpeedChosen(int index);
    void onSliderMoved(int value);
    void startExport();
    qint64 rangeStartMs() const;

    RecordingPlayback *m_playback = nullptr;
    PlaybackPictureView *m_view = nullptr;
    QPushButton *m_playBtn = nullptr;
    QPushButton *m_backBtn = nullptr;
    QPushButton *m_forwardBtn = nullptr;
    QComboBox *m_speed = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_fromLbl = nullptr;
    QLabel *m_toLbl = nullptr;
    QDateTimeEdit *m_exportFrom = nullptr;
    QDateTimeEdit *m_exportTo = nullptr;
    QPushButton *m_exportBtn = nullptr;
    BackgroundJob *m_exportJob = nullptr;
    QString m_reportedError; // the unreadable recording last told of
};
