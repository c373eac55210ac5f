// SPDX-License-Identifier: MIT
#pragma once

// What the camera audio tests share: external tools and little-endian sample helpers.

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

namespace audiotest
{

// Runs a tool; its standard output, or nothing when it failed.
inline QByteArray RunTool(const QString &program, const QStringList &arguments, bool &ok)
{
    QProcess process;
    process.start(program, arguments);
    ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
    return process.readAllStandardOutput();
}

inline std::vector<int16_t> Samples(const std::vector<uint8_t> &pcm)
{
    std::vector<int16_t> s(pcm.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
    return s;
}

// Signal-to-noise ratio of `got` against `want` in dB, over their common length.
inline double SnrDb(const std::vector<int16_t> &want, const std::vector<int16_t> &got)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        signal += double(want[i]) * want[i];
        noise += (double(want[i]) - got[i]) * (double(want[i]) - got[i]);
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace audiotest
