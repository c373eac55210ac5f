// SPDX-License-Identifier: MIT
#pragma once

#include "PanelCommand.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class EventBox;
class PictureButton;
class QLabel;
class QPushButton;
class QWidget;

// The main window's button panel: every panel control of the design table (MainFormDesign),
// created as a child of the window under its key, so that the panel layout places them and the
// skin paints them. Buttons report the command they stand for; the window decides what it does.
class MainPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kViewers = 16;

    explicit MainPanel(QWidget *window);

    PictureButton *button(const QString &key) const;
    PictureButton *selectButton(int viewer) const { return m_select.at(viewer); }
    QLabel *clockLabel() const { return m_clock; }
    EventBox *eventBox() const { return m_events; }
    QPushButton *normalLayoutButton() const { return m_normalLayout; }

    // Disables every panel control (the lock), or enables each again except the controls that
    // are never enabled (names ending in "_").
    void setLocked(bool locked);

signals:
    void commandIssued(PanelCommand command);
    void selectClicked(int viewer);

private:
    QWidget *m_window;
    std::array<PictureButton *, kViewers> m_select{};
    QLabel *m_clock = nullptr;
    EventBox *m_events = nullptr;
    QPushButton *m_normalLayout = nullptr;
};
