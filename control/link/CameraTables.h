// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavlin
{

// Resolution index of a JPEG frame from its baseline start-of-frame size: 0..7, or -1 for a
// size the cameras do not produce (such a frame is dropped). A marker walk that breaks before
// the start-of-frame marker (a byte that is not FF, or a field past the end) gives 0: the
// cameras' own pictures sometimes carry segments the walk cannot follow, and those are shown.
int32_t FrameSizeIndex(const uint8_t *frame, size_t size);

// Status-bar text of a resolution index ("640 X 480"); index 6 depends on the camera version.
// Empty for an index outside the table.
std::string ResolutionText(int32_t index, bool version506);

// Status-bar text of a quality index; with only two levels, 0 reads "Low" and 1 "High".
std::string QualityText(int32_t index, bool twoLevelQuality);

// Pane text of a rotation mode: 1 "180 Rotate", 2 "Horizontal", 3 "Vertical", else "0 Rotate".
std::string RotationText(int32_t mode);

} // namespace tavlin
