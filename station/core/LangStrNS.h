// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Every text the station shows, looked up by number in section [Default] of the language file:
// short texts under "<n>S" (captions, labels, tool tips; at most 127 characters) and messages
// under "<n>M" (boxes, log and event texts; at most 1023). A missing file or key gives "".
// Texts found are cached for the life of the process; a text that was empty is asked of the file
// again, so a language file completed while the station runs is used from then on.
namespace LangStrNS
{

// Set once at start-up; a new file also forgets the texts cached from the old one.
void setLangFile(const QString &path);
QString langFile();

QString getString(qint16 number);
QString getMessage(qint16 number);
// For messages newer than the language file a station may still have: the file's text, or the
// English fallback when it has none.
QString getMessageOr(qint16 number, const char *fallback);

} // namespace LangStrNS
