// SPDX-License-Identifier: MIT
#include "PanelCommand.h"

#include "LangIds.h"

namespace PanelCommands
{
namespace
{

// A tool tip number of 0 means no tool tip: PictureButton::enterEvent only looks a text up for a
// nonzero number, so these buttons keep whatever tool tip they already have.
constexpr qint16 kNoToolTip = 0;

// byKey scans this table from the top and returns the first match, so a repeated key would hide
// every later entry with that key. Keys must equal the controls' object names exactly, case
// included. Only plain buttons have pressFeedback set; the toggles and "NormalLayoutBtn" have it
// cleared.
constexpr Button kButtons[] = {
    {"AppCfgBtn", PanelCommand::AppConfiguration, LangText::kAppConfiguration, true},
    {"CamCfgBtn", PanelCommand::CameraWebPage, LangText::kCameraWebConfiguration, true},
    {"VL1Btn", PanelCommand::Layout1, LangText::kLayout1, true},
    {"VL4Btn", PanelCommand::Layout4, LangText::kLayout4, true},
    {"VL6Btn", PanelCommand::Layout6, LangText::kLayout6, true},
    {"VL9Btn", PanelCommand::Layout9, LangText::kLayout9, true},
    {"VL13Btn", PanelCommand::Layout13, LangText::kLayout13, true},
    {"VL16Btn", PanelCommand::Layout16, LangText::kLayout16, true},
    {"FullScrBtn", PanelCommand::FullScreen, LangText::kFullScreen, true},
    {"LockBtn", PanelCommand::Lock, LangText::kLock, true},
    {"SnapshotBtn", PanelCommand::Snapshot, LangText::kSnapshot, true},
    {"PlaybackBtn", PanelCommand::Playback, LangText::kPlayback, true},
    {"Rotate180Btn", PanelCommand::Rotate180, LangText::kRotate180, true},
    {"MinBtn", PanelCommand::Minimize, LangText::kMinimize, true},
    {"ExitBtn", PanelCommand::Exit, kNoToolTip, true},
    {"RecToggle", PanelCommand::Record, LangText::kStartStopRecording, false},
    {"AllAudioOffToggle", PanelCommand::AllAudioOff, LangText::kAllAudioOff, false},
    {"AudioToggle", PanelCommand::Audio, kNoToolTip, false},
    {"NormalLayoutBtn", PanelCommand::ShowPanel, kNoToolTip, false},
};

} // namespace

// This is a linear scan that compares the Latin-1 key with the QString and returns a copy of the
// entry. For example, "VL4Btn" gives Layout4, with its tool tip and press feedback. An empty or
// unknown name gives nullopt.
std::optional<Button> byKey(const QString &key)
{
    for (const Button &button : kButtons) {
        if (key == QLatin1String(button.key))
            return button;
    }
    return std::nullopt;
}

// The returned number is the count of viewers in the layout. Every command that is not a Layout
// command, Record and Exit included, falls to the default case and gets nullopt.
std::optional<int> layoutOf(PanelCommand command)
{
    switch (command) {
    case PanelCommand::Layout1:
        return 1;
    case PanelCommand::Layout4:
        return 4;
    case PanelCommand::Layout6:
        return 6;
    case PanelCommand::Layout9:
        return 9;
    case PanelCommand::Layout13:
        return 13;
    case PanelCommand::Layout16:
        return 16;
    default:
        return std::nullopt;
    }
}

} // namespace PanelCommands
