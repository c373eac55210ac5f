// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// The access log ("access.log" in the program folder): one line per login, failed login and
// exit, "<date time> -- <login ID> -- <message>" with CR LF. The file is opened for each line
// and only grows. It never receives a password: callers pass a login ID and a message text.
namespace Logger
{

// False when the log cannot be opened or written; the login treats that as a failed login.
bool log(const QString &loginId, const QString &message);

// The line as written, without its CR LF. Line breaks inside the parts become blanks, so a
// typed login ID cannot forge a line of its own.
QString formatLine(const QDateTime &when, const QString &loginId, const QString &message);

} // namespace Logger
