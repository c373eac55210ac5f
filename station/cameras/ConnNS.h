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

} // namespace ConnNS
