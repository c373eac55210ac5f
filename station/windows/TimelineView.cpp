// SPDX-License-Identifier: MIT
#include "TimelineView.h"

#include "CalendarDates.h"
#include "GeneralDate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinLabelWidthPx = 40;
constexpr int kLabelMarginPx = 4;
constexpr int kAxisHeightPx = 18;
constexpr int kMinHeightPx = kAxisHeightPx + 16 * 8; // sixteen cameras' rows stay readable
constexpr int kLeastBarWidthPx = 2;
constexpr int kLabelGapPx = 90; // at least this far between two axis labels
constexpr int kNowRefreshMs = 30 * 1000;
// Length of the range showRecent shows.
constexpr qint64 kRecentMs = 24LL * 3600 * 1000;
// The current time stands a little inside the right edge of the recent day.
constexpr qint64 kRecentAfterNowMs = 30LL * 60 * 1000;
// A wheel notch (120 units) zooms in or out by this factor.
constexpr double kNotchZoom = 0.8;
constexpr qint64 kMinuteMs = 60LL * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;
// Steps of the axis, the finest that leaves room between labels is taken.
constexpr qint64 kTickSteps[] = {5 * kMinuteMs, 10 * kMinuteMs, 15 * kMinuteMs, 30 * kMinuteMs,
                                 kHourMs,       2 * kHourMs,    3 * kHourMs,    6 * kHourMs,
                                 12 * kHourMs,  kDayMs};

const QColor kRecordingColour(70, 110, 170);
const QColor kMotionColour(205, 60, 60);
const QColor kNowColour(240, 150, 0);
const QColor kGridColour(215, 215, 215);

qint64 toMs(const QDateTime &at)
{
    return at.toMSecsSinceEpoch();
}

// Takes the first step whose labels would stand at least kLabelGapPx apart. For 24 h on 900 px, 1
// h gives 37.5 px and 2 h gives 75 px, so 3 h (112.5 px) is chosen. When even a day is narrower
// than the gap, for example 7 days on 300 px, a day is still returned.
qint64 tickStepFor(qint64 lengthMs, int widthPx)
{
    for (qint64 step : kTickSteps) {
        if (double(step) / double(lengthMs) * widthPx >= kLabelGapPx)
            return step;
    }
    return kDayMs;
}

// The first tick at or after startMs, on a multiple of step counted from local midnight.
QDateTime firstTick(qint64 startMs, qint64 step)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs);
    const QDateTime midnight(start.date(), QTime(0, 0));
    const qint64 sinceMidnight = startMs - toMs(midnight);
    // This is a rounding-up division. For a start at 09:07 with a 15 minute step, sinceMidnight is
    // 547 min and steps = (547 + 14) / 15 = 37, so the first tick is at 555 min, which is 09:15.
    const qint64 steps = (sinceMidnight + step - 1) / step;
    return midnight.addMSecs(steps * step);
}
} // namespace

// Without a clock the station's CalendarDates::now is used. The range first holds a placeholder
// that ends at 0; showRecent then replaces it.
TimelineView::TimelineView(QWidget *parent, Clock clock)
    : QWidget(parent), m_clock(clock ? std::move(clock) : Clock(&CalendarDates::now)),
      m_range(0, kRecentMs)
{
    setObjectName(QStringLiteral("timelineView"));
    setMinimumHeight(kMinHeightPx);
    m_nowTimer = new QTimer(this);
    // Repaints every 30 s so the current-time line moves even when no recordings change.
    connect(m_nowTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_nowTimer->start(kNowRefreshMs);
    showRecent();
}

void TimelineView::setRows(const QStringList &names)
{
    // Rows are replaced as a whole, so every earlier recording is dropped.
    m_rows.clear();
    m_rows.resize(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        m_rows[std::size_t(i)].name = names[i];
    // The label column is measured again before the repaint, because the names decide its width.
    measureLabels();
    update();
}

void TimelineView::setSpans(int row, RecordingSpans spans)
{
    // A row outside 0..rowCount()-1 is ignored.
    if (row < 0 || row >= rowCount())
        return;
    Row &target = m_rows[std::size_t(row)];
    target.bars.clear();
    target.bars.reserve(std::size_t(spans.size()));
    // longestMs is rebuilt from the new spans; paintRow uses it to start its search. Bars keep the
    // order of spans, and paintRow's binary search relies on that order by start.
    target.longestMs = 0;
    for (const RecordingSpan &span : spans) {
        const Bar bar{toMs(span.start), toMs(span.end), span.motion};
        target.longestMs = std::max(target.longestMs, bar.endMs - bar.startMs);
        target.bars.push_back(bar);
    }
    // The spans are moved only after the loop has read them.
    target.spans = std::move(spans);
    update();
}

const RecordingSpans &TimelineView::spans(int row) const
{
    // A static empty list lets a reference be returned for a row that does not exist.
    static const RecordingSpans kNone;
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].spans : kNone;
}

void TimelineView::showRecent()
{
    // The range ends 30 minutes after now, so with a 24 h length the current-time line stands at
    // about 0.98 of the width.
    setRangeAndNotify(TimelineRange(toMs(m_clock()) + kRecentAfterNowMs, kRecentMs));
}

void TimelineView::setRange(const TimelineRange &range)
{
    setRangeAndNotify(range);
}

void TimelineView::setRangeAndNotify(const TimelineRange &range)
{
    // An unchanged range neither repaints nor emits rangeChanged, for example a wheel turn past a
    // zoom limit.
    if (range == m_range)
        return;
    m_range = range;
    update();
    emit rangeChanged();
}

void TimelineView::measureLabels()
{
    const QFontMetrics metrics(font());
    m_labelWidthPx = kMinLabelWidthPx;
    for (const Row &row : m_rows)
        m_labelWidthPx =
            std::max(m_labelWidthPx, metrics.horizontalAdvance(row.name) + 3 * kLabelMarginPx);
}

void TimelineView::changeEvent(QEvent *event)
{
    // A font change re-measures the names so the label column follows the new font.
    if (event->type() == QEvent::FontChange)
        measureLabels();
    QWidget::changeEvent(event);
}

QRect TimelineView::plotRect() const
{
    // The width and height are kept at least 1, so xOf, timeAt, rowAt and paintRow never divide by
    // zero on a tiny widget.
    return QRect(m_labelWidthPx, kAxisHeightPx, std::max(1, width() - m_labelWidthPx - 1),
                 std::max(1, height() - kAxisHeightPx - 1));
}

int TimelineView::xOf(const QDateTime &at) const
{
    const QRect plot = plotRect();
    // floor rather than truncation keeps times just before the start left of the plot: -0.5 px
    // becomes -1, not 0.
    return plot.left() + int(std::floor(m_range.fractionOf(toMs(at)) * plot.width()));
}

int TimelineView::rowCenterY(int row) const
{
    const QRect plot = plotRect();
    if (row < 0 || row >= rowCount())
        return -1;
    // Centre of the row's band: with the plot top at 18, a height of 400 and 4 rows, row 1 gives
    // 18 + 3 * 400 / 8 = 168, midway through its band from 118 to 218.
    return plot.top() + (2 * row + 1) * plot.height() / (2 * rowCount());
}

int TimelineView::rowAt(int y) const
{
    const QRect plot = plotRect();
    if (rowCount() == 0 || y < plot.top() || y > plot.bottom())
        return -1;
    // For example, with a height of 400 and 4 rows, y = top + 250 gives 250 * 4 / 400 = 2.
    return std::min(rowCount() - 1, (y - plot.top()) * rowCount() / plot.height());
}

QDateTime TimelineView::timeAt(int x) const
{
    const QRect plot = plotRect();
    // An invalid time outside the plot lets wheelEvent and click handling ignore the point.
    if (x < plot.left() || x > plot.right())
        return {};
    // The plot's right edge gives (width - 1) / width, so a pixel never reaches the range's end
    // exactly.
    return QDateTime::fromMSecsSinceEpoch(
        m_range.timeAt(double(x - plot.left()) / double(plot.width())));
}

void TimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = plotRect();
    paintAxis(painter, plot);
    // The current time lies under the recordings: the one in progress ends there.
    const int nowX = xOf(m_clock());
    if (nowX >= plot.left() && nowX <= plot.right()) {
        painter.setPen(QPen(kNowColour, 2));
        // The line reaches 4 px up into the axis band so it stands out under the labels.
        painter.drawLine(nowX, plot.top() - 4, nowX, plot.bottom());
    }
    for (int row = 0; row < rowCount(); ++row)
        paintRow(painter, plot, row);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot);
}

void TimelineView::paintAxis(QPainter &painter, const QRect &plot) const
{
    const qint64 step = tickStepFor(m_range.lengthMs(), plot.width());
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(QPalette::Text));
    // Starting a full gap before the plot means the first label is never skipped.
    int lastLabelRight = plot.left() - kLabelGapPx;
    // Ticks run up to and including the range's end, one step at a time from the first tick.
    for (QDateTime tick = firstTick(m_range.startMs(), step); toMs(tick) <= m_range.endMs();
         tick = tick.addMSecs(step)) {
        const int x = xOf(tick);
        painter.setPen(kGridColour);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        // Midnight shows its date in the system's general date format, any other tick its time.
        const bool midnight = tick.time() == QTime(0, 0);
        const QString text = midnight ? GeneralDate::dateText(tick.date())
                                      : tick.time().toString(QStringLiteral("HH:mm"));
        const int textWidth = metrics.horizontalAdvance(text);
        // Labels are shifted so they stay inside the plot horizontally, even at the edges.
        const int left = std::clamp(x - textWidth / 2, plot.left(), plot.right() - textWidth);
        // Grid lines are drawn for every tick, but a label closer than 6 px to the previous one is
        // skipped.
        if (left < lastLabelRight + 6)
            continue;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(left, 0, textWidth, kAxisHeightPx), Qt::AlignCenter, text);
        lastLabelRight = left + textWidth;
    }
}

void TimelineView::paintRow(QPainter &painter, const QRect &plot, int row) const
{
    const Row &shown = m_rows[std::size_t(row)];
    // Band edges use the same integer division as rowCenterY and rowAt, so drawing and hit testing
    // agree.
    const int top = plot.top() + row * plot.height() / rowCount();
    const int bottom = plot.top() + (row + 1) * plot.height() / rowCount();
    // The separator runs from x 0 across the label column too. The first row has none, because the
    // plot border draws its top.
    if (row > 0) {
        painter.setPen(kGridColour);
        painter.drawLine(0, top, plot.right(), top);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(kLabelMarginPx, top, m_labelWidthPx - 2 * kLabelMarginPx, bottom - top),
                     Qt::AlignVCenter | Qt::AlignLeft, shown.name);

    // Recordings are found from the first that may reach into the range; neighbours that fall
    // on the same pixels are drawn as one bar, first every recording, then those motion started
    // over them, so a week of 10,000 recordings costs at most two rectangles a pixel.
    const qint64 startMs = m_range.startMs();
    const qint64 endMs = m_range.endMs();
    // Any bar starting before startMs - longestMs must end before the range starts. For example,
    // with the range starting at 12:00 and the longest recording 2 h, the search begins at the
    // first bar starting at or after 10:00. This needs the bars sorted by start.
    const auto first =
        std::lower_bound(shown.bars.begin(), shown.bars.end(), startMs - shown.longestMs,
                         [](const Bar &bar, qint64 ms) { return bar.startMs < ms; });
    const double pxPerMs = double(plot.width()) / double(m_range.lengthMs());
    const int barTop = top + 2;
    const int barHeight = std::max(1, bottom - top - 3);
    // Clamping to one pixel beyond each side makes far-off bars collapse at the edges without
    // overflowing int; the clip rect hides the extra pixel.
    const auto pixel = [&](qint64 ms) {
        const double x = double(ms - startMs) * pxPerMs;
        return plot.left() + int(std::clamp(x, -1.0, double(plot.width() + 1)));
    };
    painter.setClipRect(plot);
    for (const bool motionOnly : {false, true}) {
        const QColor colour = motionOnly ? kMotionColour : kRecordingColour;
        // runRight below runLeft means there is no run yet.
        int runLeft = 0;
        int runRight = -1;
        for (auto bar = first; bar != shown.bars.end() && bar->startMs <= endMs; ++bar) {
            // Bars between first and the range that end before it starts are skipped, and so are
            // bars without motion in the second pass.
            if (bar->endMs < startMs || (motionOnly && !bar->motion))
                continue;
            const int left = pixel(bar->startMs);
            // A recording of a few seconds still shows in a week.
            const int right = std::max(left + kLeastBarWidthPx - 1, pixel(bar->endMs) - 1);
            // A bar touching or overlapping the run extends it. For example, with a run over
            // 10..14, a bar over 15..16 makes it 10..16; a next bar at 18 draws 10..16 as one
            // rectangle 7 px wide and starts a new run.
            if (left <= runRight + 1) {
                runRight = std::max(runRight, right);
                continue;
            }
            if (runRight >= runLeft)
                painter.fillRect(runLeft, barTop, runRight - runLeft + 1, barHeight, colour);
            runLeft = left;
            runRight = right;
        }
        // Draws the run left open when the loop ends.
        if (runRight >= runLeft)
            painter.fillRect(runLeft, barTop, runRight - runLeft + 1, barHeight, colour);
    }
    // Clipping is turned off again for whatever the painter draws after this row.
    painter.setClipping(false);
}

void TimelineView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    const QDateTime anchor = timeAt(int(event->position().x()));
    // A horizontal-only wheel turn, or a pointer outside the plot, is ignored so the parent may
    // handle the event.
    if (delta == 0 || !anchor.isValid()) {
        event->ignore();
        return;
    }
    TimelineRange zoomed = m_range;
    // A notch up (120) gives 0.8 and zooms in; 120 down gives 1.25; half a notch (60) gives about
    // 0.894. Zooming a copy lets setRangeAndNotify compare it with the current range.
    zoomed.zoom(std::pow(kNotchZoom, double(delta) / 120.0), toMs(anchor));
    setRangeAndNotify(zoomed);
    event->accept();
}

void TimelineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    // Remembering the start at press makes the pan measured from the press rather than added up
    // move by move.
    m_pressStartMs = m_range.startMs();
}

void TimelineView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint pos = event->position().toPoint();
    // Below the system's drag distance nothing pans, so the press can still end as a click.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Dragging to the right brings earlier times into view.
    const double msPerPx = double(m_range.lengthMs()) / double(plotRect().width());
    TimelineRange panned = m_range;
    // The target start is the start at press minus the drag in ms, and the pan is its difference
    // from the current start. For example, 24 h on 864 px is 100,000 ms a pixel, so a 10 px drag
    // to the right puts the start 1,000,000 ms before its value at press.
    panned.pan(m_pressStartMs - m_range.startMs() -
               qint64(std::llround(double(pos.x() - m_pressPos.x()) * msPerPx)));
    setRangeAndNotify(panned);
}

void TimelineView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of other buttons, or with no press recorded here, are ignored.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // A release that ends a drag does not ask to play.
    if (m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const QDateTime at = timeAt(pos.x());
    // A click outside the rows or the plot, or on a row without recordings, emits nothing.
    if (row < 0 || !at.isValid() || m_rows[std::size_t(row)].spans.isEmpty())
        return;
    emit playRequested(row, m_rows[std::size_t(row)].spans, at);
}
