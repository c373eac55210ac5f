// SPDX-License-Identifier: MIT
#include "MainFormDesign.h"

#include "WindowDesign.h"

#include <QString>

namespace
{

using MainFormDesign::Control;
using MainFormDesign::Kind;

// Builds the table that panelControls caches. Entries are in the order MainPanel creates the
// widgets, and Qt stacks later-created siblings above earlier ones. So each background comes
// before the controls drawn over it; for example, the clock label at {2310, 240} lies inside
// BgT1Img.
std::vector<Control> buildTable()
{
    // Each rectangle reads left, top, width, height in twips. The strips abut: BgT1Img ends at
    // 5280, where BgTELImg starts, and BgTELImg ends at 5295, where BgT2Img starts. The top bar
    // then closes at 5295 + 10065 = 15360. The right column likewise ends at 13680 + 1680 = 15360,
    // and the bottom bar at 10875 + 645 = 11520.
    std::vector<Control> table = {
        // Top bar: background, clock, events, version, minimise.
        {"BgT1Img", Kind::Picture, {0, 0, 5280, 615}},
        {"BgTELImg", Kind::Picture, {5280, 0, 15, 615}},
        {"BgT2Img", Kind::Picture, {5295, 0, 10065, 615}},
        {"ClockLbl", Kind::Label, {2310, 240, 2415, 255}},
        {"EventBox", Kind::List, {7440, 120, 5895, 315}},
        {"VerLbl", Kind::Label, {14040, 300, 615, 255}},
        {"HelpBtn_", Kind::Picture, {13995, 360, 270, 270}},
        {"AboutBtn_", Kind::Picture, {14400, 360, 270, 270}},
        {"MinBtn", Kind::Picture, {14805, 240, 270, 270}},
        // Right column: background and the command buttons.
        {"BgR1Img", Kind::Picture, {13680, 615, 1680, 10890}},
        {"BgRELImg", Kind::Picture, {13680, 11505, 1680, 15}},
        {"RecToggle", Kind::Picture, {13680, 690, 1680, 1035}},
        {"SnapshotBtn", Kind::Picture, {13680, 1815, 1680, 1035}},
        {"PlaybackBtn", Kind::Picture, {13680, 2925, 1680, 1035}},
        {"FullScrBtn", Kind::Picture, {13680, 4065, 1680, 1035}},
        {"Rotate180Btn", Kind::Picture, {13680, 5190, 1680, 1035}},
        {"LockBtn", Kind::Picture, {13680, 6315, 1680, 1035}},
        {"AppCfgBtn", Kind::Picture, {13680, 7425, 1680, 1035}},
        {"CamCfgBtn", Kind::Picture, {13680, 8580, 1680, 1035}},
        {"AllAudioOffToggle", Kind::Picture, {13680, 9720, 1680, 1035}},
        // Bottom bar: background, exit, audio, layouts, viewer selection.
        {"BgB1Img", Kind::Picture, {0, 10875, 13425, 645}},
        {"BgBELImg", Kind::Picture, {13425, 10875, 15, 645}},
        {"BgB2Img", Kind::Picture, {13440, 10875, 240, 645}},
        {"ExitBtn", Kind::Picture, {150, 10875, 900, 645}},
        {"AudioToggle", Kind::Picture, {1455, 10875, 900, 645}},
        {"VL1Btn", Kind::Picture, {3270, 11010, 435, 435}},
        {"VL4Btn", Kind::Picture, {3720, 11010, 435, 435}},
        {"VL6Btn", Kind::Picture, {4170, 11010, 435, 435}},
        {"VL9Btn", Kind::Picture, {4620, 11010, 435, 435}},
        {"VL13Btn", Kind::Picture, {5070, 11010, 435, 435}},
        {"VL16Btn", Kind::Picture, {5520, 11010, 435, 435}},
    };
    // Left edges of the select buttons, indexed by viewer. kSelectKeys is read with the same
    // index, so both arrays must keep the same order.
    static constexpr int kSelectLefts[16] = {6660,  7065,  7500,  7920,  8325,  8725,
                                             9165,  9600,  10005, 10425, 10845, 11265,
                                             11670, 12090, 12510, 12915};
    static constexpr const char *kSelectKeys[16] = {
        "HlBtns_0",  "HlBtns_1",  "HlBtns_2",  "HlBtns_3", "HlBtns_4",  "HlBtns_5",
        "HlBtns_6",  "HlBtns_7",  "HlBtns_8",  "HlBtns_9", "HlBtns_10", "HlBtns_11",
        "HlBtns_12", "HlBtns_13", "HlBtns_14", "HlBtns_15"};
    for (int i = 0; i < 16; ++i) {
        // Index 11 is 345 twips wide and every other button is 360; i = 0 gives HlBtns_0 at {6660,
        // 11040, 360, 360}.
        const int width = i == 11 ? 345 : 360;
        table.push_back({kSelectKeys[i], Kind::Picture, {kSelectLefts[i], 11040, width, 360}});
    }
    // Full screen's only panel control, centred on the screen by the panel layout.
    table.push_back({"NormalLayoutBtn", Kind::PushButton, {6120, 5280, 1200, 1200}});
    return table;
}

} // namespace

namespace MainFormDesign
{

const std::vector<Control> &panelControls()
{
    // A function-local static is initialised once, on the first call, even when threads race.
    // Every later call returns the same vector, so references to it stay valid.
    static const std::vector<Control> table = buildTable();
    return table;
}

std::optional<TwipRect> rectOf(QStringView key)
{
    // Searches the same cached table that MainPanel builds its widgets from, so layout code and
    // panel read one set of rectangles.
    return WindowDesign::rectOf<Control>(panelControls(), key);
}

} // namespace MainFormDesign
