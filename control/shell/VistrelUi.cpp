// SPDX-License-Identifier: MIT
#include "VistrelUi.h"

#include "AboutBox.h"
#include "ModalDialog.h"
#include "PicturePane.h"
#include "RecordDialog.h"
#include "SavePictureDialog.h"
#include "StreamSession.h"
#include "Vistrel.h"
#include "VistrelRecording.h"
#include "VistrelStatusBar.h"

#include <QPointer>

namespace tavlin
{

// Menu choices go straight to Execute. The recording's label changes are copied into the "Image
// Recording..." item for as long as this object lives.
VistrelUi::VistrelUi(Vistrel &control) : m_control(control)
{
    connect(&m_menu, &VistrelMenu::CommandChosen, this, &VistrelUi::Execute);
    connect(&control.Recording(), &VistrelRecording::RecordMenuTextChanged, this,
            [this](const QString &text) { m_menu.SetRecordText(text); });
}

void VistrelUi::RefreshChecks()
{
    int32_t rotate = 0;
    // Rotate is read through the property getter, but resolution and quality come from the
    // session's current indexes, not from the reported state.
    m_control.get_Rotate(&rotate);
    StreamSession &session = m_control.Session();
    m_menu.SetChecks({m_control.PaneCount(), rotate, m_control.StatusBarVisible(),
                      m_control.ActualSize(), session.ResolutionIndex(), session.QualityIndex(),
                      m_control.Resizable()});
}

void VistrelUi::ShowContextMenu(PicturePane *pane, QPoint globalPos)
{
    // The pane's picture is copied when the menu opens, so "Save As" writes the picture the user
    // saw. A later frame does not change it. A null pane leaves nothing to save.
    m_menuPicture = pane != nullptr ? pane->LastPicture() : QByteArray();
    RefreshChecks();
    m_menu.Popup(globalPos);
}

void VistrelUi::AttachStatusBar(VistrelStatusBar *bar)
{
    if (bar != nullptr)
        connect(bar, &VistrelStatusBar::PaneClicked, this, &VistrelUi::OnPaneClicked);
}

void VistrelUi::OnPaneClicked(int pane, QPoint globalPos)
{
    // mode starts at 0, so the click is ignored unless the getter reports StatusBarCtrl 1.
    int32_t mode = 0;
    m_control.get_StatusBarCtrl(&mode);
    if (mode != 1)
        return;
    RefreshChecks();
    // The Status, Index and Misc panes open no menu.
    switch (pane) {
    case VistrelStatusBar::Res:
        m_menu.PopupPane(VistrelMenu::Pane::Resolution, globalPos);
        break;
    case VistrelStatusBar::Qua:
        m_menu.PopupPane(VistrelMenu::Pane::Quality, globalPos);
        break;
    case VistrelStatusBar::LayoutPane:
        m_menu.PopupPane(VistrelMenu::Pane::Splits, globalPos);
        break;
    case VistrelStatusBar::RotatePane:
        m_menu.PopupPane(VistrelMenu::Pane::Rotate, globalPos);
        break;
    default:
        break;
    }
}

void VistrelUi::Execute(int id)
{
    // The dialogs below run a nested event loop in which the host may destroy the control, and
    // this object with it.
    const QPointer<Vistrel> alive(&m_control);
    // Rotation, resolution and quality need user level 2. Splits, the status bar, sizing,
    // recording, saving and About are open to every level.
    const bool admin = m_control.UserLevel() == 2;
    if (id >= VistrelMenu::kSplitFirst && id <= VistrelMenu::kSplitLast) {
        // Split ids map to pane counts from 1, e.g. kSplitFirst + 2 selects 3.
        m_control.SelectSplits(id - VistrelMenu::kSplitFirst + 1);
    } else if (id >= VistrelMenu::kRotateFirst && id <= VistrelMenu::kRotateLast) {
        if (admin)
            m_control.put_Rotate(id - VistrelMenu::kRotateFirst);
    } else if (id >= VistrelMenu::kResolutionFirst && id <= VistrelMenu::kResolutionLast) {
        if (admin)
            m_control.put_Resolution(id - VistrelMenu::kResolutionFirst);
    } else if (id >= VistrelMenu::kQualityFirst && id <= VistrelMenu::kQualityLast) {
        if (admin)
            m_control.put_Quality(id - VistrelMenu::kQualityFirst);
    } else if (id == VistrelMenu::kStatusBar) {
        m_control.SetStatusBarVisible(!m_control.StatusBarVisible());
    } else if (id == VistrelMenu::kActualSize) {
        m_control.SetActualSize(!m_control.ActualSize());
    } else if (id == VistrelMenu::kResizable) {
        // Greyed in actual-size mode, where the camera picture fixes the size.
        if (!m_control.ActualSize())
            m_control.SetResizable(!m_control.Resizable());
    } else if (id == VistrelMenu::kRecord) {
        RecordCommand();
    } else if (id == VistrelMenu::kSaveAs) {
        SavePictureDialog::Run(&m_control, m_menuPicture);
    } else if (id == VistrelMenu::kAbout) {
        AboutBox::Show(&m_control);
    }
    // If the control was destroyed during a dialog, m_menu went with it, so RefreshChecks must not
    // run.
    if (alive.isNull())
        return;
    RefreshChecks();
}

void VistrelUi::RecordCommand()
{
    CaptureRecorder &recorder = m_control.Recorder();
    // The same command toggles. While recording it stops at once, with no dialog.
    if (recorder.IsRecording()) {
        recorder.StopFromMenu();
        return;
    }
    // The dialog starts the kinds it was told to when it ends with "Start".
    ModalDialog<tavlin::RecordDialog> dialog(recorder, &m_control);
    // This blocks in a nested event loop. Nothing here touches members afterwards, so a control
    // destroyed meanwhile is caught by Execute's check.
    dialog.Exec();
}

} // namespace tavlin
