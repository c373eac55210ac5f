// SPDX-License-Identifier: MIT
#include "Logger.h"

#include "AccessLogBacklog.h"
#include "AppPaths.h"
#include "CoreLog.h"
#include "LangIds.h"
#include "LangStrNS.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace
{

// The login ID of the log's own notes.
const char kStationId[] = "varnex";

struct LogState {
    AccessLogBacklog backlog;
    bool writable = true;
    std::function<void(bool)> onWritableChange;
};

LogState &state()
{
    static LogState s;
    return s;
}

QString flattened(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

QByteArray withLineEnd(const QString &line)
{
    return (line + QStringLiteral("\r\n")).toUtf8();
}

// The backlog as it goes to the file: a note on the lines lost first (they were the oldest),
// then the lines kept.
QByteArray backlogBytes(const AccessLogBacklog &backlog)
{
    QByteArray bytes;
    if (backlog.droppedCount() > 0) {
        const QString note =
            LangStrNS::getMessageOr(LangMessage::kLogLinesLost,
                                    "%1 older lines were lost while the access log could not be "
                                    "written")
                .arg(backlog.droppedCount());
        bytes += withLineEnd(Logger::formatLine(QDateTime::currentDateTime(),
                                                QString::fromLatin1(kStationId), note));
    }
    for (const QString &line : backlog.lines())
        bytes += withLineEnd(line);
    return bytes;
}

// All or nothing: a write cut short (a disk that fills up mid-line) is taken back, so a later
// retry does not leave half a line in front of the whole one.
bool appendToFile(const QByteArray &bytes)
{
    QFile file(AppPaths::accessLogFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcCore) << "cannot open the access log" << file.fileName() << file.errorString();
        return false;
    }
    const qint64 sizeBefore = file.size();
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    qCWarning(lcCore) << "cannot write the access log" << file.errorString();
    file.resize(sizeBefore);
    return false;
}

void setWritable(bool writable)
{
    LogState &s = state();
    if (s.writable == writable)
        return;
    s.writable = writable;
    if (s.onWritableChange)
        s.onWritableChange(writable);
}

} // namespace

namespace Logger
{

QString formatLine(const QDateTime &when, const QString &loginId, const QString &message)
{
    // The system's general date format: short date and long time.
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(when.time(), QLocale::LongFormat);
    return stamp + QStringLiteral(" -- ") + flattened(loginId) + QStringLiteral(" -- ") +
           flattened(message);
}

bool log(const QString &loginId, const QString &message)
{
    LogState &s = state();
    const QString line = formatLine(QDateTime::currentDateTime(), loginId, message);
    if (appendToFile(backlogBytes(s.backlog) + withLineEnd(line))) {
        s.backlog.clear();
        setWritable(true);
        return true;
    }
    s.backlog.add(line);
    setWritable(false);
    return false;
}

bool retryPending()
{
    LogState &s = state();
    if (s.backlog.isEmpty() || appendToFile(backlogBytes(s.backlog))) {
        s.backlog.clear();
        setWritable(true);
        return true;
    }
    return false;
}

int pendingLineCount()
{
    return int(state().backlog.lines().size());
}

void setWritableHandler(std::function<void(bool writable)> handler)
{
    state().onWritableChange = std::move(handler);
}

void reset()
{
    state() = LogState{};
}

} // namespace Logger
