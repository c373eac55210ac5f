// SPDX-License-Identifier: MIT
#pragma once

#include "VistrelMenu.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>

namespace tavlin
{

class PicturePane;
class Vistrel;
class VistrelStatusBar;

// The control's own user interface around one Vistrel: shows the context menu and the
// status-bar pane menus, keeps their check marks, and carries out the chosen commands through
// the control's public operations. GUI thread only; owned by the control.
class VistrelUi : public QObject
{
    Q_OBJECT
public:
    explicit VistrelUi(Vistrel &control);

    VistrelMenu &Menu() { return m_menu; }

    // A right press in `pane`: its last picture is the one "Save Current Picture As..." writes.
    void ShowContextMenu(PicturePane *pane, QPoint globalPos);
    // Each new status bar of the control opens the pane menus on a click.
    void AttachStatusBar(VistrelStatusBar *bar);
    void Execute(int id);
    // "Image Recording...": stops recording, or opens the dialog that starts it.
    void RecordCommand();

private:
    void RefreshChecks();
    void OnPaneClicked(int pane, QPoint globalPos);

    Vistrel &m_control;
    VistrelMenu m_menu;
    QByteArray m_menuPicture;
};

} // namespace tavlin
