// SPDX-License-Identifier: MIT
#include "VistrelStatusBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavlin
{

namespace
{

// Shares of the width in percent, "Status" to "Misc".
constexpr std::array<int, VistrelStatusBar::kPaneCount> kSharesPercent = {10, 15, 8, 10,
                                                                          12, 13, 39};
// Control widths below this are laid out as if they were this wide. A 300-pixel control still
// gives the first pane 352 * 10 / 100 = 35 pixels, so on narrow controls the later panes lie
// partly or wholly past the widget's right edge.
constexpr int kMinimumBarWidth = 352;

} // namespace

// The panes start out showing their own labels until SetPaneText replaces them.
VistrelStatusBar::VistrelStatusBar(QWidget *parent)
    : QWidget(parent), m_texts{QStringLiteral("Status"),   QStringLiteral("Res"),
                               QStringLiteral("Qua"),      QStringLiteral("Layout"),
                               QStringLiteral("Rotate 0"), QStringLiteral("Index"),
                               QStringLiteral("Misc")}
{
    // With kId the name reads "statusBar59393".
    setObjectName(QStringLiteral("statusBar%1").arg(kId));
    // "MS Serif" is rarely installed; the serif hint makes Qt pick the closest face there is.
    m_font.setFamily(QStringLiteral("MS Serif"));
    m_font.setStyleHint(QFont::Serif);
    m_font.setPixelSize(13);
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent fills the whole rectangle itself, so Qt does not need to clear the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VistrelStatusBar::SetPaneText(int pane, const QString &text)
{
    // An out-of-range pane is ignored, and unchanged text returns early so that repeated status
    // reports cause no repaint.
    if (pane < 0 || pane >= kPaneCount || m_texts.at(static_cast<size_t>(pane)) == text)
        return;
    m_texts.at(static_cast<size_t>(pane)) = text;
    update();
}

QString VistrelStatusBar::PaneText(int pane) const
{
    // An out-of-range pane reads as an empty string, not as an error.
    return pane >= 0 && pane < kPaneCount ? m_texts.at(static_cast<size_t>(pane)) : QString();
}

std::array<QRect, VistrelStatusBar::kPaneCount> VistrelStatusBar::PaneRects(int controlWidth,
                                                                            int height)
{
    // Each width is truncated on its own, so a pane is up to one pixel narrower than its share. At
    // 800 pixels the last pane is 800 * 39 / 100 = 312 pixels wide and starts at 488.
    const int total = std::max(controlWidth, kMinimumBarWidth);
    std::array<QRect, kPaneCount> rects;
    int left = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const int width = total * kSharesPercent.at(i) / 100;
        rects.at(i) = QRect(left, 0, width, height);
        left += width;
    }
    return rects;
}

int VistrelStatusBar::PaneAt(int x) const
{
    // The same geometry that paintEvent draws is used here, so a click always maps to the pane
    // seen under it. right() is left + width - 1, so neighbouring panes never both claim a column.
    const auto rects = PaneRects(width(), height());
    for (int i = 0; i < kPaneCount; ++i) {
        if (x >= rects.at(static_cast<size_t>(i)).left() &&
            x <= rects.at(static_cast<size_t>(i)).right())
            return i;
    }
    return -1;
}

int VistrelStatusBar::BarHeight() const
{
    // Font height plus 3 pixels of padding above and below.
    return QFontMetrics(m_font).height() + 6;
}

void VistrelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColor());
    painter.setFont(m_font);
    const auto rects = PaneRects(width(), height());
    for (size_t i = 0; i < rects.size(); ++i) {
        // The frame is inset 1 pixel left and right and 2 pixels top and bottom. Dark top and left
        // edges with light bottom and right edges give the sunken look.
        const QRect r = rects.at(i).adjusted(1, 2, -1, -2);
        // A sunken frame per pane, as status bars draw them.
        painter.setPen(BackgroundColor().darker(150));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(BackgroundColor().lighter(140));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.setPen(Qt::black);
        // The text is inset 3 pixels from the frame's left and 2 from its right, and is centred
        // vertically.
        painter.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, m_texts.at(i));
    }
}

void VistrelStatusBar::mousePressEvent(QMouseEvent *event)
{
    // Only a left press over a pane emits PaneClicked. Every press, hit or not, still goes to the
    // base class.
    if (event->button() == Qt::LeftButton) {
        const int pane = PaneAt(event->position().toPoint().x());
        if (pane >= 0)
            emit PaneClicked(pane, event->globalPosition().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void VistrelStatusBar::focusOutEvent(QFocusEvent *event)
{
    // ClickFocus, set in the constructor, is what lets the bar take focus at all. This signal
    // fires on every loss of it.
    emit FocusLost();
    QWidget::focusOutEvent(event);
}

} // namespace tavlin
