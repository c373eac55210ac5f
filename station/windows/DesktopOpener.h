// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

#include <functional>

// Hands a file to the desktop: a recording to its default player, a picture to the user's
// viewer. One seam, so a test can capture the request instead of starting a program.
namespace DesktopOpener
{

using Handler = std::function<bool(const QUrl &url)>;

// The current station's handler (it ends with the station's context); an empty handler restores
// the desktop's own (QDesktopServices).
void setHandler(Handler handler);

// True when the request could be made.
bool open(const QUrl &url);

} // namespace DesktopOpener
