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

VistrelUi::VistrelUi(Vistrel &control) : m_control(control)
{
    connect(&m_menu, &VistrelMenu::commandChosen, this, &VistrelUi::execute);
    connect(&control.recording(), &VistrelRecording::recordMenuTextChanged, this,
            [this](const QString &text) { m_menu.setRecordText(text); });
}

void VistrelUi::refreshChecks()
{
    int32_t rotate = 0;
    m_control.get_Rotate(&rotate);
    StreamSession &session = m_control.session();
    m_menu.setChecks({m_control.paneCount(), rotate, m_control.statusBarVisible(),
                      m_control.actualSize(), session.ResolutionIndex(), session.QualityIndex(),
                      m_control.resizable()});
}

void VistrelUi::showContextMenu(PicturePane *pane, QPoint globalPos)
{
    m_menuPicture = pane != nullptr ? pane->lastPicture() : QByteArray();
    refreshChecks();
    m_menu.popup(globalPos);
}

void VistrelUi::attachStatusBar(VistrelStatusBar *bar)
{
    if (bar != nullptr)
        connect(bar, &VistrelStatusBar::paneClicked, this, &VistrelUi::onPaneClicked);
}

void VistrelUi::onPaneClicked(int pane, QPoint globalPos)
{
    int32_t mode = 0;
    m_control.get_StatusBarCtrl(&mode);
    if (mode != 1)
        return;
    refreshChecks();
    switch (pane) {
    case VistrelStatusBar::Res:
        m_menu.popupPane(VistrelMenu::Pane::Resolution, globalPos);
        break;
    case VistrelStatusBar::Qua:
        m_menu.popupPane(VistrelMenu::Pane::Quality, globalPos);
        break;
    case VistrelStatusBar::LayoutPane:
        m_menu.popupPane(VistrelMenu::Pane::Splits, globalPos);
        break;
    case VistrelStatusBar::RotatePane:
        m_menu.popupPane(VistrelMenu::Pane::Rotate, globalPos);
        break;
    default:
        break;
    }
}

void VistrelUi::execute(int id)
{
    // The dialogs below run a nested event loop in which the host may destroy the control, and
    // this object with it.
    const QPointer<Vistrel> alive(&m_control);
    const bool admin = m_control.userLevel() == 2;
    if (id >= VistrelMenu::kSplitFirst && id <= VistrelMenu::kSplitLast) {
        m_control.selectSplits(id - VistrelMenu::kSplitFirst + 1);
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
        m_control.setStatusBarVisible(!m_control.statusBarVisible());
    } else if (id == VistrelMenu::kActualSize) {
        m_control.setActualSize(!m_control.actualSize());
    } else if (id == VistrelMenu::kResizable) {
        // Greyed in actual-size mode, where the camera picture fixes the size.
        if (!m_control.actualSize())
            m_control.setResizable(!m_control.resizable());
    } else if (id == VistrelMenu::kRecord) {
        recordCommand();
    } else if (id == VistrelMenu::kSaveAs) {
        SavePictureDialog::Run(&m_control, m_menuPicture);
    } else if (id == VistrelMenu::kAbout) {
        AboutBox::Show(&m_control);
    }
    if (alive.isNull())
        return;
    refreshChecks();
}

void VistrelUi::recordCommand()
{
    CaptureRecorder &recorder = m_control.recorder();
    if (recorder.IsRecording()) {
        recorder.StopFromMenu();
        return;
    }
    // The dialog starts the kinds it was told to when it ends with "Start".
    ModalDialog<tavlin::RecordDialog> dialog(recorder, &m_control);
    dialog.exec();
}

} // namespace tavlin
