// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingSpan.h"
#include "TimelineView.h"

#include <QWidget>

#include <memory>
#include <vector>

class BackgroundJob;
class RecordingPlayer;
class RecordingLengthCache;

// The playback window's timeline tab: every camera's recordings over time, and below them the
// area the built-in player takes. The recordings are read off the window thread, two cameras at
// a time, and each camera's row fills as soon as its folders are read.
class TimelinePage : public QWidget
{
    Q_OBJECT
public:
    explicit TimelinePage(QWidget *parent = nullptr, TimelineView::Clock clock = {});
    ~TimelinePage() override;

    // Reads every camera's recordings again; the rows keep what they show until theirs arrive.
    void reload();
    bool isLoading() const;

    TimelineView *view() const { return m_view; }
    // The area below the timeline that holds the player.
    QWidget *playerArea() const { return m_playerArea; }
    // The player in that area, which a click on a camera's row starts; null before the first.
    RecordingPlayer *player() const { return m_player; }

signals:
    // Every camera's recordings have arrived.
    void loaded();

private:
    RecordingPlayer *playerForPlaying();

    TimelineView *m_view = nullptr;
    QWidget *m_playerArea = nullptr;
    RecordingPlayer *m_player = nullptr;
    BackgroundJob *m_job = nullptr;
    // Per row: the lengths read at the last reload, so the next one opens only new files.
    std::vector<std::shared_ptr<RecordingLengthCache>> m_lengths;
};
