// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The audio buttons of the main window: one viewer's audio on and off, and all viewers muted at
// once and later given back their own settings. Reaches the viewers through two functions so
// that the rules are tested without controls.
class AudioSwitchboard
{
public:
    static constexpr int kViewers = 16;
    using GetAudio = std::function<int32_t(int viewer)>;
    using SetAudio = std::function<void(int viewer, int32_t value)>;

    AudioSwitchboard(GetAudio get, SetAudio set) : m_get(std::move(get)), m_set(std::move(set)) {}

    bool allAudioOff() const { return m_allOff; }

    // Switches the viewer's audio off when on and on when off; nothing while all audio is off.
    void toggleViewer(int viewer);
    // Mutes every viewer, remembering each one's setting, or gives them back.
    void toggleAll();
    // Forgets the mute without touching the viewers (the window loading).
    void reset() { m_allOff = false; }

private:
    GetAudio m_get;
    SetAudio m_set;
    bool m_allOff = false;
    std::array<int32_t, kViewers> m_saved{};
};
