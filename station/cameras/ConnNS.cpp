// SPDX-License-Identifier: MIT
#include "ConnNS.h"

#include <QByteArray>

namespace ConnNS
{

QString encodeCredential(const QString &text)
{
    // toPercentEncoding leaves exactly the unreserved set (ALPHA DIGIT - . _ ~) alone.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString buildURL(const QStringList &parameters)
{
    const QString host = parameters.value(0);
    const QString port = parameters.value(1);
    const QString login = parameters.value(2);
    const QString password = parameters.value(3);
    const QString address = host + QLatin1Char(':') + port;
    if (parameters.size() < 3)
        return QStringLiteral("http://") + address;
    if (parameters.size() == 3)
        return QStringLiteral("http://") + encodeCredential(login) + QStringLiteral(":@") + address;
    if (login.isEmpty() && password.isEmpty())
        return QStringLiteral("http://") + address;
    return QStringLiteral("http://") + encodeCredential(login) + QLatin1Char(':') +
           encodeCredential(password) + QLatin1Char('@') + address;
}

} // namespace ConnNS
