// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Camera URLs.
namespace ConnNS
{

// parameters: host, port, and optionally login ID and password.
//   "http://host:port"                  fewer than three items, or login and password empty
//   "http://login:password@host:port"   four or more items, either not empty
//   "http://login:@host:port"           exactly three items
// Login and password are percent-encoded (everything outside the unreserved characters), so
// that a password holding "@", ":", "/", "?", "#" or "%" keeps the URL whole; the control
// decodes them before it signs in.
QString buildURL(const QStringList &parameters);

// The user part of a URL, percent-encoded as buildURL writes it.
QString encodeCredential(const QString &text);

// The kinds of camera the control knows (its CameraKind): the camera family it was made for,
// which the station reaches by IP and port, and the cameras reached by a stream address.
constexpr qint32 kDesignCamera = 0;
constexpr qint32 kMjpegCamera = 1;
constexpr qint32 kRtspCamera = 2;

// The control's URL of a camera reached by its stream address ("http://host:port/video.mjpg",
// "rtsp://host:554/stream1"): the address with "login:password@" put in front of its host,
// both percent-encoded as buildURL does. Without login and password the address as it is.
QString buildStreamURL(const QString &address, const QString &login, const QString &password);

// What is wrong with a stream address for a camera of `kind` (1 or 2), as the number of the
// message that says so: 119 the scheme does not fit the kind, 120 no host, 121 the address
// holds a login or password (they belong in their own fields, where the password is hidden).
// 0 when nothing is wrong.
qint16 streamAddressMessage(qint32 kind, const QString &address);

} // namespace ConnNS
