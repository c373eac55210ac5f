// SPDX-License-Identifier: MIT
#include "AviRecordingReader.h"
#include "JpegPictureDecoder.h"
#include "PlayerRecordings.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlayerRecordings;

namespace
{

// Fixture that gives each test a scratch folder, removed with the fixture, and a helper that
// writes a station recording named cam.avi into it.
class AviRecordingReaderTest : public ::testing::Test
{
protected:
    // Writes the recording stamped with the current time and returns only the path that write
    // reports; with no argument the recording takes the defaults of Recording.
    QString recording(const Recording &r = {})
    {
        return write(m_dir.path(), QStringLiteral("cam.avi"), QDateTime::currentDateTime(), r).path;
    }
    QTemporaryDir m_dir;
};

// Reads an unsigned 32-bit little-endian value at offset at, with no bounds check, so at + 4 must
// lie within b; bytes 10 00 00 00 give 16.
quint32 le32(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

TEST_F(AviRecordingReaderTest, reads_pictures_sound_and_rate_of_a_station_recording)
{
    // Thirty pictures at 10 per second, numbered from 3: picture i holds pictureBytes(i + 3), so
    // picture 29 holds 32, picture 5 starts at 5 × 100 = 500 ms and the whole runs 30 / 10 = 3000
    // ms.
    const QString path = recording({.pictures = 30, .frameRate = 10.0F, .firstNumber = 3});
    QString error;
    const auto reader = AviRecordingReader::open(path, &error);
    ASSERT_TRUE(reader) << error.toStdString();

    // An intact file is read from its index; every damaged case below expects this to be false.
    EXPECT_TRUE(reader->readFromIndex());
    EXPECT_EQ(reader->pictureCount(), 30);
    EXPECT_DOUBLE_EQ(reader->frameRate(), 10.0);
    EXPECT_EQ(reader->pictureTimeMs(5), 500);
    EXPECT_EQ(reader->durationMs(), 3000);
    EXPECT_EQ(reader->picture(0), pictureBytes(3));
    EXPECT_EQ(reader->picture(29), pictureBytes(32));
    // A picture past the last one comes back empty rather than failing.
    EXPECT_TRUE(reader->picture(30).isEmpty());

    EXPECT_EQ(reader->soundFormat().sampleRate, kSoundRate);
    EXPECT_EQ(reader->soundFormat().channels, 1);
    // Three seconds of sound at 16,000 bytes per second give 48,000 bytes.
    EXPECT_EQ(reader->soundBytes(), 3 * 16000);
    // A piece across the writer's 32,768-byte sound chunks comes back whole and in order.
    EXPECT_EQ(reader->sound(32000, 1600), rampSound(16000, 800));
    // A piece running past the end is clipped: starting 10 bytes before 48,000 and asking for 100
    // returns only those 10.
    EXPECT_EQ(reader->sound(3 * 16000 - 10, 100).size(), 10);
}

TEST_F(AviRecordingReaderTest, refuses_what_is_not_a_recording)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty.avi", {}},
        {"text.avi", "this is not a recording at all, just some words"},
        {"riff-without-pictures.avi", QByteArray("RIFF\x04\0\0\0AVI ", 12)},
    };
    // Each case is written to its own file; open must return nothing and still fill in a message.
    for (const auto &c : cases) {
        QFile file(m_dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        QString error;
        EXPECT_FALSE(AviRecordingReader::open(file.fileName(), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    QString error;
    // The generic opener also reports a file that does not exist instead of returning silently.
    EXPECT_FALSE(RecordingReader::open(m_dir.filePath(QStringLiteral("missing.avi")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AviRecordingReaderTest, picks_the_reader_by_the_files_kind)
{
    const QString avi = recording();
    const QString mov = m_dir.filePath(QStringLiteral("cam.mov"));
    const QString mkv = m_dir.filePath(QStringLiteral("cam.mkv"));
    // The same AVI bytes under two other names, so only the extension decides which reader is
    // tried.
    ASSERT_TRUE(QFile::copy(avi, mov));
    ASSERT_TRUE(QFile::copy(avi, mkv));
    QString error;
    EXPECT_FALSE(RecordingReader::open(mov, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no reader"))) << error.toStdString();
    // Named as Matroska, read as Matroska: an AVI file does not pass for one.
    error.clear();
    // Matroska has a reader of its own, so the error comes from that reader rejecting the bytes,
    // not from the lookup by extension.
    EXPECT_FALSE(RecordingReader::open(mkv, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("no reader"))) << error.toStdString();
    // The untouched original still opens through the generic opener.
    EXPECT_TRUE(RecordingReader::open(avi, &error));
}

// A file whose index cannot be used still plays the pictures it holds whole.
struct DamagedCase {
    // Becomes the test's name through the name generator of the instantiation.
    const char *name;
    // Changes the bytes of a 20-picture recording.
    std::function<void(QByteArray &bytes, qint64 soundStart)> damage;
    // How many pictures the reader must still find after the damage.
    int pictures;
    double frameRate;
};

// Reuses the scratch-folder fixture and adds one DamagedCase per test.
class AviRecordingReaderDamaged : public AviRecordingReaderTest,
                                  public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(AviRecordingReaderDamaged, plays_the_whole_pictures_of_a_damaged_recording)
{
    // Twenty pictures at 5 per second, the recording every damage function expects.
    const QString path = recording({.pictures = 20, .frameRate = 5.0F});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The first sound chunk's tag; damage functions cut there to drop the sound and the index
    // after it.
    const qint64 soundStart = bytes.indexOf("01wb");
    ASSERT_GT(soundStart, 0);
    GetParam().damage(bytes, soundStart);
    // Emptying the file before writing leaves no tail of the longer original behind the shorter
    // damaged bytes.
    file.resize(0);
    file.seek(0);
    file.write(bytes);
    file.close();

    QString error;
    const auto reader = AviRecordingReader::open(path, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    // A damaged file is read by scanning rather than from its index.
    EXPECT_FALSE(reader->readFromIndex());
    ASSERT_EQ(reader->pictureCount(), GetParam().pictures);
    EXPECT_DOUBLE_EQ(reader->frameRate(), GetParam().frameRate);
    JpegPictureDecoder decoder;
    const int last = reader->pictureCount() - 1;
    // The last picture must decode and carry the number of its own position, so it is whole and in
    // order.
    EXPECT_EQ(numberOf(decoder.decode(reader->picture(last))), last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AviRecordingReaderDamaged,
    ::testing::Values(
        // The machine stopped after the pictures: no sound, no index.
        DamagedCase{"cut_before_the_index",
                    [](QByteArray &b, qint64 soundStart) { b.truncate(soundStart); }, 20, 5.0},
        // The disk filled up inside a picture: the pictures before it stay.
        DamagedCase{"cut_inside_a_picture",
                    [](QByteArray &b, qint64) {
                        // Steps over twelve chunks from offset 2048, each an 8-byte header plus
                        // its data padded to even length, so a length of 1001 steps 1009 bytes;
                        // cutting 100 bytes past the thirteenth chunk's start leaves twelve whole
                        // pictures.
                        qint64 at = 2048;
                        for (int i = 0; i < 12; ++i)
                            at += 8 + ((le32(b, at + 4) + 1) & ~1u);
                        b.truncate(at + 100);
                    },
                    12, 5.0},
        // The index points nowhere.
        DamagedCase{"index_offsets_damaged",
                    [](QByteArray &b, qint64) {
                        // Index entries are 16 bytes after the chunk's 8-byte header, with the
                        // offset 8 bytes into each; setting the offset's top byte to 0x7F puts
                        // every entry at least 0x7F000000 bytes in, past the file's end.
                        const qint64 idx = b.lastIndexOf("idx1");
                        for (qint64 at = idx + 8 + 8; at < b.size(); at += 16)
                            b[at + 3] = char(0x7F);
                    },
                    20, 5.0},
        // A recording still in progress: the header block is zeros until it is complete.
        DamagedCase{"header_block_still_zeros",
                    [](QByteArray &b, qint64 soundStart) {
                        // Without sound, index and header block, the 20 pictures are still found
                        // and the rate falls back to kDefaultFrameRate.
                        b.truncate(soundStart);
                        b.replace(0, 2048, QByteArray(2048, '\0'));
                    },
                    20, AviRecordingReader::kDefaultFrameRate}),
    [](const auto &row) { return std::string(row.param.name); });

// Whatever a damaged file holds, reading it stays inside the file and inside memory (this runs
// under AddressSanitizer in CI): every cut length of the header and the index, and random bytes
// written over a recording.
TEST_F(AviRecordingReaderTest, reads_any_damaged_bytes_without_harm)
{
    // Eight pictures keep the file small enough to try hundreds of damaged copies.
    const QString path = recording({.pictures = 8, .frameRate = 10.0F});
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    source.close();
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.avi"));
    // Writes the bytes, opens them without an error pointer, then reads every picture and all the
    // sound, so only that reading stays within bounds is checked, not what comes back.
    const auto readAll = [&damaged](const QByteArray &bytes) {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const auto reader = AviRecordingReader::open(damaged, nullptr);
        if (!reader)
            return;
        for (int i = 0; i < reader->pictureCount(); ++i)
            reader->picture(i);
        reader->sound(0, reader->soundBytes());
    };
    // Every seventh length up to 2099 cuts through the header block in many places.
    for (qsizetype cut = 0; cut < 2100; cut += 7)
        readAll(whole.left(cut));
    // Every third length within the last 400 bytes cuts through the index at the end.
    for (qsizetype cut = whole.size() - 400; cut < whole.size(); cut += 3)
        readAll(whole.left(cut));
    // A fixed seed makes the 200 rounds the same on every run.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = whole;
        for (int i = 0; i < 8; ++i) {
            // Mostly the headers and the index, where the lengths and offsets are.
            const qsizetype at = random.bounded(2) == 0 ? random.bounded(400)
                                                        : whole.size() - 1 - random.bounded(300);
            // Eight bytes per round are overwritten with any value from 0 to 255.
            bytes[at] = char(random.bounded(256));
        }
        readAll(bytes);
    }
}
