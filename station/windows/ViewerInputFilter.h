// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>

// The main window's one application-wide input watcher: it notes left presses and double clicks
// (so that a viewer's ClickImage can tell a plain click from a double click; a double click is
// forgotten at its own release), reports right presses with their screen position (the
// temporary single view) and, while armed, takes the Escape key that leaves full screen before
// any widget sees it. Everything else passes.
class ViewerInputFilter : public QObject
{
    Q_OBJECT
public:
    enum ClickState : int { NoClick = 0, LeftPress = 1, LeftDoubleClick = 2 };

    explicit ViewerInputFilter(QObject *parent = nullptr);
    ~ViewerInputFilter() override;

    // Watches the whole application while installed.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // The recorded click, which is then forgotten.
    int takeMouseClick();
    int mouseClickState() const { return m_clickState; }

    // Armed, the first press of Escape emits escapePressed, disarms and is swallowed.
    void armEscape() { m_escapeArmed = true; }
    void disarmEscape() { m_escapeArmed = false; }
    bool isEscapeArmed() const { return m_escapeArmed; }

signals:
    // A right press that is not part of a double click, at its screen position.
    void rightPressed(QPoint screenPos);
    void escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_installed = false;
    bool m_escapeArmed = false;
    int m_clickState = NoClick;
};
