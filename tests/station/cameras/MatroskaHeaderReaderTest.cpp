// SPDX-License-Identifier: MIT
#include "MatroskaHeaderReader.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{

// A three-second Matroska file as FFmpeg's muxer writes it (the control's recordings use it).
QByteArray recording()
{
    QFile file(QStringLiteral(VARNEX_TEST_DATA_DIR "/recording_3s.mkv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MatroskaHeaderReader, reads_the_length_of_a_recording)
{
    const QByteArray file = recording();
    ASSERT_FALSE(file.isEmpty());
    const auto ms = MatroskaHeaderReader::lengthMs(file.left(4096));
    ASSERT_TRUE(ms.has_value());
    EXPECT_NEAR(*ms, 3000.0, 1.0);
}

// The head is outside input: every cut, and every byte changed, is read safely (under the
// sanitizers) and gives either nothing or a length.
TEST(MatroskaHeaderReader, a_cut_or_damaged_head_gives_nothing_or_a_length)
{
    const QByteArray file = recording();
    ASSERT_FALSE(file.isEmpty());
    int lengths = 0;
    for (qsizetype cut = 0; cut < 400 && cut < file.size(); ++cut)
        lengths += MatroskaHeaderReader::lengthMs(file.left(cut)).has_value() ? 1 : 0;
    EXPECT_LT(lengths, 400); // the Duration is not in the first bytes
    for (qsizetype at = 0; at < 400 && at < file.size(); ++at) {
        QByteArray damaged = file.left(4096);
        damaged[at] = char(~damaged[at]);
        const auto ms = MatroskaHeaderReader::lengthMs(damaged);
        EXPECT_TRUE(!ms || *ms >= 0.0);
    }
    EXPECT_FALSE(MatroskaHeaderReader::lengthMs(QByteArray(4096, '\xff')).has_value());
    EXPECT_FALSE(MatroskaHeaderReader::lengthMs(QByteArray("RIFF....AVI LIST")).has_value());
}

} // namespace
