// SPDX-License-Identifier: MIT
#include "Logger.h"

#include "AppPaths.h"
#include "CoreLog.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace
{
QString flattened(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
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
    QFile file(AppPaths::accessLogFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcCore) << "cannot open the access log" << file.fileName() << file.errorString();
        return false;
    }
    const QByteArray line =
        (formatLine(QDateTime::currentDateTime(), loginId, message) + QStringLiteral("\r\n"))
            .toUtf8();
    if (file.write(line) != line.size() || !file.flush()) {
        qCWarning(lcCore) << "cannot write the access log" << file.errorString();
        return false;
    }
    return true;
}

} // namespace Logger
