// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What a button of the main window's panel asks for. The panel reports these, never the
// buttons' names, so a renamed control or a typo cannot silently do nothing.
enum class PanelCommand {
    Record,
    Snapshot,
    Playback,
    FullScreen,
    ShowPanel,
    Rotate180,
    Lock,
    AppConfiguration,
    CameraWebPage,
    AllAudioOff,
    Audio,
    Minimize,
    Exit,
    Layout1,
    Layout4,
    Layout6,
    Layout9,
    Layout13,
    Layout16,
};

// The panel's command buttons, keyed by their control names in the design table
// (MainFormDesign), with the short text of their tool tip (0 for none) and whether they show
// the pressed look while held (the toggles show their state instead).
namespace PanelCommands
{

struct Button {
    const char *key;
    PanelCommand command;
    qint16 toolTip;
    bool pressFeedback;
};

// The command of the control named `key`, or none when it is not a command button.
std::optional<Button> byKey(const QString &key);
// The viewer layout a Layout command chooses (1, 4, 6, 9, 13 or 16), or none for the others.
std::optional<int> layoutOf(PanelCommand command);

} // namespace PanelCommands
