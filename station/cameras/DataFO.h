// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

// Small number and text conversions of the file store.
namespace DataFO
{

// Two unsigned 32-bit halves as one 64-bit number.
quint64 joinHalves(quint32 high, quint32 low);
// The text up to its first NUL.
QString cutAtNul(const QString &text);
// Bytes to whole megabytes of 1 048 576 bytes, rounded to the nearest, halves to even.
qint64 toMegabytes(quint64 bytes);

} // namespace DataFO
