// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingSpan.h"
#include "TimelineRange.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QTimer;

// One row per camera over a stretch of time: the camera's recordings as bars (those motion
// started in their own colour), the current time as a line, a time axis on top and the cameras'
// names on the left. The wheel zooms around the pointer (7 days down to 1 hour), a drag pans,
// and a click on a row asks to play that camera from the moment under the pointer.
class TimelineView : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // clock gives the current time (the station's clock unless a test sets one).
    explicit TimelineView(QWidget *parent = nullptr, Clock clock = {});

    // One row per name; every row starts without recordings.
    void setRows(const QStringList &names);
    int rowCount() const { return int(m_rows.size()); }
    // The recordings of one row, in time order.
    void setSpans(int row, RecordingSpans spans);
    const RecordingSpans &spans(int row) const;

    // Shows the day before the current time.
    void showRecent();
    const TimelineRange &range() const { return m_range; }
    void setRange(const TimelineRange &range);

    // Where a moment and a row are drawn, and what a point shows (for the tests and the
    // screenshots): -1 and an invalid time outside the rows.
    int xOf(const QDateTime &at) const;
    int rowCenterY(int row) const;
    int rowAt(int y) const;
    QDateTime timeAt(int x) const;

signals:
    // A click on row camera (0 for the first) at the moment at; cameraSpans are the row's
    // recordings.
    void playRequested(int camera, const RecordingSpans &cameraSpans, const QDateTime &at);
    void rangeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What a row paints: each recording as milliseconds, without its path.
    struct Bar {
        qint64 startMs = 0;
        qint64 endMs = 0;
        bool motion = false;
    };
    struct Row {
        QString name;
        RecordingSpans spans;
        std::vector<Bar> bars;
        qint64 longestMs = 0; // how far before the range a bar may start and still show
    };

    // The label column fits the widest camera name.
    void measureLabels();
    QRect plotRect() const;
    void paintAxis(QPainter &painter, const QRect &plot) const;
    void paintRow(QPainter &painter, const QRect &plot, int row) const;
    void setRangeAndNotify(const TimelineRange &range);

    Clock m_clock;
    std::vector<Row> m_rows;
    TimelineRange m_range;
    QTimer *m_nowTimer = nullptr;
    int m_labelWidthPx = 0;
    QPoint m_pressPos;
    qint64 m_pressStartMs = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
