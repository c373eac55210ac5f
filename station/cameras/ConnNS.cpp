// SPDX-License-Identifier: MIT
#include "ConnNS.h"

#include <QByteArray>
#include <QRegularExpression>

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

QString buildStreamURL(const QString &address, const QString &login, const QString &password)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0 || (login.isEmpty() && password.isEmpty()))
        return address;
    const qsizetype hostStart = schemeEnd + 3;
    return address.left(hostStart) + encodeCredential(login) + QLatin1Char(':') +
           encodeCredential(password) + QLatin1Char('@') + address.mid(hostStart);
}

qint16 streamAddressMessage(qint32 kind, const QString &address)
{
    constexpr qint16 kWrongScheme = 119;
    constexpr qint16 kNoHost = 120;
    constexpr qint16 kCredentialsInAddress = 121;
    const QString text = address.trimmed();
    const QString scheme =
        kind == kRtspCamera ? QStringLiteral("rtsp://") : QStringLiteral("http://");
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return kWrongScheme;
    const QString rest = text.mid(scheme.size());
    const qsizetype authorityEnd = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    const QString authority = authorityEnd < 0 ? rest : rest.left(authorityEnd);
    if (authority.contains(QLatin1Char('@')))
        return kCredentialsInAddress;
    const QString host = authority.startsWith(QLatin1Char('['))
                             ? authority.section(QLatin1Char(']'), 0, 0).mid(1)
                             : authority.section(QLatin1Char(':'), 0, 0);
    if (host.isEmpty())
        return kNoHost;
    return 0;
}

} // namespace ConnNS
