// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The access log ("access.log" in the program folder): one line per login, failed login, failed
// unlock and exit, "<date time> -- <login ID> -- <message>" with CR LF. The file is opened for
// each line and only grows. It never receives a password: callers pass a login ID and a message
// text. GUI thread only.
//
// A log that cannot be written (a full or read-only disk) must not stop the station: its lines
// wait in a bounded backlog and are written, in order and before any newer line, by the next
// call that can write (a later line, or retryPending()). Lines dropped from a full backlog are
// counted and the log says how many when it is written again.
namespace Logger
{

// True when the line (and every line waiting before it) reached the file; false when it was
// kept in the backlog.
bool log(const QString &loginId, const QString &message);

// Writes the lines waiting in the backlog; true when none is left.
bool retryPending();
int pendingLineCount();

// Told once when the log stops being writable and once when it can be written again (after the
// lines waiting were written). Null removes it.
void setWritableHandler(std::function<void(bool writable)> handler);

// A fresh process's state: writable, no backlog, no handler (tests).
void reset();

// The line as written, without its CR LF. Line breaks inside the parts become blanks, so a
// typed login ID cannot forge a line of its own.
QString formatLine(const QDateTime &when, const QString &loginId, const QString &message);

} // namespace Logger
