// SPDX-License-Identifier: MIT
#include "DataFO.h"

namespace DataFO
{

quint64 joinHalves(quint32 high, quint32 low)
{
    return (quint64(high) << 32) | quint64(low);
}

QString cutAtNul(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

qint64 toMegabytes(quint64 bytes)
{
    constexpr quint64 kMegabyte = 1048576;
    const quint64 whole = bytes / kMegabyte;
    const quint64 rest = bytes % kMegabyte;
    if (rest > kMegabyte / 2 || (rest == kMegabyte / 2 && (whole & 1U) != 0))
        return qint64(whole + 1);
    return qint64(whole);
}

} // namespace DataFO
