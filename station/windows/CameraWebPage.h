// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

// The camera's own web pages, opened in the user's web browser.
namespace CameraWebPage
{

// The address to open for a camera address "http://host[:port]" (the station's camera address
// without credentials): only a plain http address with a host is opened, and any user name or
// password in it is dropped, so a camera record cannot make the station open anything else.
// An empty URL when the address does not qualify.
QUrl pageAddress(const QString &cameraAddress);

// Opens the page in a new window of the user's browser (through DesktopOpener). The browser, not
// the station, places its window: X11 window managers and Wayland compositors do not let one
// program move another's window, so the top-right 800 x 600 placement is left to the browser.
// Fails silently (returns false) for an address that does not qualify or when no browser runs.
bool open(const QString &cameraAddress);

} // namespace CameraWebPage
