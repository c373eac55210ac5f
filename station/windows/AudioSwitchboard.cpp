// SPDX-License-Identifier: MIT
#include "AudioSwitchboard.h"

// Ignored while everything is muted, so a click cannot change a value that toggleAll will later
// overwrite with the saved one.
void AudioSwitchboard::toggleViewer(int viewer)
{
    if (m_allOff || viewer < 0 || viewer >= kViewers)
        return;
    // Any nonzero value counts as on and becomes 0; zero becomes 1, so an earlier on value other
    // than 1 is not kept.
    m_set(viewer, m_get(viewer) != 0 ? 0 : 1);
}

void AudioSwitchboard::toggleAll()
{
    if (!m_allOff) {
        for (int i = 0; i < kViewers; ++i) {
            m_saved[i] = m_get(i);
            m_set(i, 0);
        }
        m_allOff = true;
    } else {
        // Gives back the values saved at mute time, whatever the viewers hold now.
        for (int i = 0; i < kViewers; ++i)
            m_set(i, m_saved[i]);
        m_allOff = false;
    }
}
