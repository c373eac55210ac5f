// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

#include <cstdint>

namespace tavlin
{

// OLE colours as hosts give them: 0x00BBGGRR, or a system colour when the high bit is set
// (its low byte is the system colour index, mapped to the nearest role of the Qt palette).
QColor OleColorToQColor(uint32_t oleColor);

// The system colour a pane shows while it has no picture (the desktop background).
inline constexpr uint32_t kOleDesktopColor = 0x80000001u;

} // namespace tavlin
