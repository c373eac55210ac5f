// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include "StatusPane.h"

#include <QWidget>

#include <array>

namespace tavlin
{

// The control's status bar: seven text panes across the bottom of the control, on a fixed
// blue background. Pane widths are shares of the control width (but of at least 352 pixels),
// truncated to whole pixels. GUI thread only.
class VistrelStatusBar : public QWidget, public StatusPanes
{
    Q_OBJECT
public:
    static constexpr int kId = 59393;
    static constexpr int kFirstPaneId = 61440; // pane i has id 61440 + i

    explicit VistrelStatusBar(QWidget *parent);

    // Bytes red 0x61, green 0x98, blue 0xC7.
    static QColor BackgroundColor() { return QColor(0x61, 0x98, 0xC7); }

    void SetPaneText(int pane, const QString &text);
    QString PaneText(int pane) const;
    // Left edge and width of each pane for a control of `controlWidth` pixels.
    static std::array<QRect, kPaneCount> PaneRects(int controlWidth, int height);
    // The pane under x, or -1.
    int PaneAt(int x) const;

    int BarHeight() const;
    QFont TextFont() const { return m_font; }

signals:
    void PaneClicked(int pane, QPoint globalPos);
    void FocusLost();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::array<QString, kPaneCount> m_texts;
    QFont m_font;
};

} // namespace tavlin
