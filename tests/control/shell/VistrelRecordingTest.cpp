// SPDX-License-Identifier: MIT
// Recording through the control's properties, on the pictures of the simulated camera.
#include "VistrelRecording.h"
#include "CameraFixture.h"
#include "CaptureRecorder.h"
#include "VistrelStatusBar.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <unistd.h>

using tavlin::VistrelStatusBar;
using tavlin::VResult;

namespace
{

struct Warning {
    QString caption;
    QString text;
};

// The frames of an AVI file as ffprobe counts them; -1 when ffprobe refuses the file.
int AviFrames(const QString &path)
{
    // Runs ffprobe on the file's first video stream. With nw=1:nk=1 it prints bare values, one per
    // line; the code expects the codec on the first line and the count on the second.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames,codec_name", "-of", "default=nw=1:nk=1", path});
    // A timeout or a non-zero exit, which is how ffprobe refuses a file, gives -1.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return -1;
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
    // Any codec but mjpeg, or output shorter than two lines, also gives -1, so a wrong-format file
    // never passes as a frame count.
    if (lines.size() < 2 || lines.at(0) != QLatin1String("mjpeg"))
        return -1;
    return lines.at(1).toInt();
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a byte comparison against a picture fails
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a recorded JPEG holds: the picture with its first FF E1 turned into FF E7.
QByteArray AsRecorded(QByteArray jpeg)
{
    // Only the first FF E1 pair is touched, and only its second byte. For example, FF E1 00 10
    // becomes FF E7 00 10, and a picture without the pair comes back unchanged. The length stays
    // the same either way.
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xE1", 2));
    if (at >= 0)
        jpeg[at + 1] = char(0xE7);
    return jpeg;
}

class VistrelRecording : public CameraFixture
{
protected:
    // Every test starts with a running camera and a control that points both recording paths at
    // the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        startCamera();
        makeControl();
        // The warning display is replaced so each warning lands in `warnings` and no box opens.
        // This lets tests check the caption and text, and count how many warnings were shown.
        control->Recording().SetWarningDisplay(
            [this](QWidget *, const QString &caption, const QString &text) {
                warnings.push_back({caption, text});
            });
        ASSERT_EQ(control->put_DownloadPath(folder.path()), VResult::ok());
        ASSERT_EQ(control->put_AviPath(folder.path()), VResult::ok());
    }
    QString misc() const { return control->StatusBar()->PaneText(VistrelStatusBar::Misc); }
    // Pumps events until the Misc pane matches `text` exactly; callers assert on the result.
    bool miscReads(const QString &text)
    {
        return pumpUntil([&] { return misc() == text; });
    }
    // Returns full paths sorted by name, taken from the test folder when `in` is empty.
    QStringList files(const QString &pattern, const QString &in = {}) const
    {
        QDir dir(in.isEmpty() ? folder.path() : in);
        QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
        for (QString &n : names)
            n = dir.filePath(n);
        return names;
    }

    QTemporaryDir folder;
    std::vector<Warning> warnings;
};

TEST_F(VistrelRecording, jpeg_number_limit_writes_three_files_then_reports_over)
{
    // DownType 1 with DownloadNum 3 limits recording by count. After the third file, Download
    // switches itself off.
    ASSERT_EQ(control->put_DownType(1), VResult::ok());
    ASSERT_EQ(control->put_DownloadNum(3), VResult::ok());
    ASSERT_EQ(control->put_Download(1), VResult::ok());
    connectAs(1);
    ASSERT_TRUE(miscReads("Save JPEG over."));
    int32_t on = 1;
    control->get_Download(&on);
    EXPECT_EQ(on, 0);
    const QStringList jpegs = files("webcam_*.jpg");
    ASSERT_EQ(jpegs.size(), 3);
    for (const QString &path : jpegs)
        EXPECT_FALSE(QImage(path, "JPG").isNull()) << path.toStdString();
    EXPECT_TRUE(control->Pane(0)->IndicatorShown(0));
    // Reaching a limit counts as a finished recording, not a failure, so no warning is shown.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(VistrelRecording, jpeg_size_limit_is_set_in_kbytes_and_keeps_the_data_below_it)
{
    // The size is given in kbytes: 500 means 500 × 1024 = 512000 bytes, the bound checked below. A
    // size of 0 is rejected.
    ASSERT_EQ(control->put_DownloadSize(500), VResult::ok());
    int32_t kbytes = 0;
    control->get_DownloadSize(&kbytes);
    EXPECT_EQ(kbytes, 500);
    EXPECT_EQ(control->put_DownloadSize(0).isOk(), false);
    ASSERT_EQ(control->put_DownType(2), VResult::ok());
    ASSERT_EQ(control->put_Download(1), VResult::ok());
    connectAs(1);
    ASSERT_TRUE(miscReads("Save JPEG over."));
    qint64 total = 0;
    qint64 largest = 0;
    for (const QString &path : files("*.jpg")) {
        total += QFileInfo(path).size();
        largest = std::max(largest, QFileInfo(path).size());
    }
    EXPECT_LT(total, 512000);
    // It stopped at the picture that would have reached the limit, not long before.
    EXPECT_GE(total + 2 * largest, 512000);
}

TEST_F(VistrelRecording, avi_number_limit_writes_one_five_picture_file_then_reports_over)
{
    // DownAviType 1 with AviDownNum 5 caps the recording at five pictures, which all go into a
    // single file.
    ASSERT_EQ(control->put_DownAviType(1), VResult::ok());
    ASSERT_EQ(control->put_AviDownNum(5), VResult::ok());
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    connectAs(1);
    ASSERT_TRUE(miscReads("Save avi over."));
    int32_t on = 1;
    control->get_Avi(&on);
    EXPECT_EQ(on, 0);
    const QStringList avis = files("webcam_*.avi");
    ASSERT_EQ(avis.size(), 1);
    EXPECT_EQ(AviFrames(avis.at(0)), 5);
}

TEST_F(VistrelRecording, jpg_num_in_avi_two_puts_two_pictures_in_every_file)
{
    // JpgNumInAvi 2 closes each AVI after two pictures. With AutoFrame off, the written rate
    // follows the control's setting rather than the stream.
    ASSERT_EQ(control->put_JpgNumInAvi(2), VResult::ok());
    ASSERT_EQ(control->put_AutoFrame(0), VResult::ok());
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    connectAs(1);
    ASSERT_TRUE(pumpUntil([&] { return control->Recorder().AviFilesCompleted() >= 3; }));
    // Files reach the disk only when complete: every one present now holds two pictures.
    const QStringList avis = files("*.avi");
    ASSERT_GE(avis.size(), 3);
    for (const QString &path : avis)
        EXPECT_EQ(AviFrames(path), 2) << path.toStdString();
    ASSERT_EQ(control->put_Avi(0), VResult::ok());
    EXPECT_EQ(misc(), "Save avi over.");
    // Stopping by hand also shows "Save avi over." and the AVI indicator, which is indicator 1, on
    // the current pane.
    EXPECT_TRUE(control->Pane(control->CurrentPane())->IndicatorShown(1));
}

TEST_F(VistrelRecording, a_bad_prefix_warns_later_and_stops_only_its_own_kind)
{
    // Only the JPEG side is expected to fail on this prefix. The AVI recording below keeps
    // completing files and stays on, and a single warning is shown in total.
    ASSERT_EQ(control->put_DownloadPrefix("cam?1"), VResult::ok());
    ASSERT_EQ(control->put_JpgNumInAvi(2), VResult::ok());
    ASSERT_EQ(control->put_Download(1), VResult::ok());
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    connectAs(1);
    ASSERT_TRUE(pumpUntil([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings.at(0).caption, "Create file error");
    EXPECT_EQ(warnings.at(0).text, "Can't create file!\nPlease check the prefix name \"cam?1\".\n"
                                   "Now stop the current record service.");
    int32_t on = 1;
    control->get_Download(&on);
    EXPECT_EQ(on, 0);
    EXPECT_TRUE(files("cam*").isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return control->Recorder().AviFilesCompleted() >= 2; }));
    control->get_Avi(&on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(warnings.size(), 1U);
}

TEST_F(VistrelRecording, rejected_values_keep_the_error_texts_and_the_old_value)
{
    // Each rejected put must return its exact error text; the value is checked afterwards.
    EXPECT_EQ(control->put_DownType(4), VResult::error("Down Type error"));
    EXPECT_EQ(control->put_SaveIntervalNum(0),
              VResult::error("the value should not be less than 0"));
    EXPECT_EQ(control->put_JpgNumInAvi(10000), VResult::sFalse());
    int32_t n = 0;
    control->get_JpgNumInAvi(&n);
    // JpgNumInAvi still reads 500 after the rejected 10000, and the path set in SetUp is
    // unchanged.
    EXPECT_EQ(n, 500);
    QString path;
    control->get_DownloadPath(&path);
    EXPECT_EQ(path, folder.path());
}

// Pictures handed to the control one by one, so that each recorded file can be matched with
// the picture it came from.
class VistrelRecordingPictures : public VistrelRecording
{
protected:
    void SetUp() override
    {
        VistrelRecording::SetUp();
        // Resolution 0 gives 176-pixel-wide pictures, which is what the wait below checks for.
        camera->setResolution(0); // small pictures: thousands of them stay quick
        connectAs(1);
        ASSERT_TRUE(pumpUntil([&] { return control->Pane(0)->Image().width() == 176; }));
        // One real camera picture is kept as the template for every numbered picture these tests
        // show.
        picture = control->Pane(0)->LastPicture();
        ASSERT_FALSE(picture.isEmpty());
        control.reset(); // the camera's stream stops here
        // The replacement control has no stream, so it only ever sees the pictures handed to it
        // through ShowPicture. It needs its own warning hook because the first control, and its
        // hook, are gone.
        offline = std::make_unique<tavlin::Vistrel>();
        offline->Recording().SetWarningDisplay(
            [this](QWidget *, const QString &caption, const QString &text) {
                warnings.push_back({caption, text});
            });
        offline->resize(176, 144);
        offline->show();
        ASSERT_TRUE(pumpUntil([&] { return offline->WindowExists(); }));
    }
    void TearDown() override
    {
        // The offline control is destroyed before the base fixture tears down the camera and the
        // folder.
        offline.reset();
        VistrelRecording::TearDown();
    }
    // Picture `n`: the camera's picture with its number after the end marker.
    QByteArray numbered(int n) const { return picture + QByteArray::number(n); }
    void show(int n) { offline->ShowPicture(numbered(n), 0, 0); }

    QByteArray picture;
    std::unique_ptr<tavlin::Vistrel> offline;
};

TEST_F(VistrelRecordingPictures, save_interval_three_writes_pictures_one_four_seven)
{
    ASSERT_EQ(offline->put_DownloadPath(folder.path()), VResult::ok());
    // SaveIntervalNum 3 keeps the first picture of every three. Of pictures 1 to 8 that is 1, 4
    // and 7; the next one kept would be 10.
    ASSERT_EQ(offline->put_SaveIntervalNum(3), VResult::ok());
    ASSERT_EQ(offline->put_Download(1), VResult::ok());
    for (int n = 1; n <= 8; ++n) {
        show(n);
        QThread::msleep(2); // distinct millisecond stamps
    }
    const QStringList jpegs = files("*.jpg");
    ASSERT_EQ(jpegs.size(), 3);
    QList<QByteArray> written;
    for (const QString &path : jpegs)
        written.push_back(ReadAll(path));
    // Membership is checked instead of order, so file names need not sort in showing order.
    for (int n : {1, 4, 7})
        EXPECT_TRUE(written.contains(AsRecorded(numbered(n)))) << n;
}

TEST_F(VistrelRecordingPictures, the_5001st_jpeg_goes_into_the_created_sub_folder)
{
    ASSERT_EQ(offline->put_DownloadPath(folder.path()), VResult::ok());
    ASSERT_EQ(offline->put_DownloadPrefix("gate"), VResult::ok());
    ASSERT_EQ(offline->put_Download(1), VResult::ok());
    // The first 5000 pictures fill the main folder, and the sub-folder must not exist yet.
    for (int n = 1; n <= 5000; ++n)
        show(n);
    ASSERT_FALSE(QDir(folder.filePath("gate1")).exists());
    show(5001);
    // The 5001st picture creates gate1 and lands there, still named with the prefix.
    const QStringList sub = files("gate_*.jpg", folder.filePath("gate1"));
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(ReadAll(sub.at(0)), AsRecorded(numbered(5001)));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(VistrelRecordingPictures, save_current_jpg_writes_the_newest_picture_as_received)
{
    show(7);
    const QString path = folder.filePath("a/b/current.jpg");
    ASSERT_EQ(offline->SaveCurrentJpg(path), VResult::ok());
    // The bytes are written exactly as received, without the FF E7 change, and the missing a/b
    // folders are created.
    EXPECT_EQ(ReadAll(path), numbered(7));
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A path under an existing plain file cannot be created, which gives sFalse.
    EXPECT_EQ(offline->SaveCurrentJpg(folder.filePath("file/x.jpg")), VResult::sFalse());
}

// A small file system that fills up while recording; mounting needs root.
class VistrelRecordingDiskFull : public VistrelRecordingPictures
{
protected:
    void SetUp() override
    {
        // A test skipped here never mounts anything; `mounted` stays false so TearDown does not
        // unmount.
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        VistrelRecordingPictures::SetUp();
        disk = folder.filePath("disk");
        ASSERT_TRUE(QDir().mkpath(disk));
        // A 192 KB tmpfs fills up after a small number of pictures.
        ASSERT_EQ(::mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, "size=192k"), 0)
            << "mount: " << errno;
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount(disk.toLocal8Bit().constData());
        VistrelRecordingPictures::TearDown();
    }

    QString disk;
    bool mounted = false;
};

TEST_F(VistrelRecordingDiskFull, jpeg_recording_stops_with_the_warning_and_keeps_its_files)
{
    ASSERT_EQ(offline->put_DownloadPath(disk), VResult::ok());
    ASSERT_EQ(offline->put_Download(1), VResult::ok());
    int n = 0;
    int32_t on = 1;
    // The cap of 10000 keeps the loop finite if the disk never fills; the assert after the loop
    // then fails.
    while (on != 0 && n < 10000) {
        show(++n);
        QThread::msleep(1);
        offline->get_Download(&on);
    }
    ASSERT_EQ(on, 0);
    EXPECT_EQ(offline->StatusBar()->PaneText(VistrelStatusBar::Misc), "Save JPEG over.");
    // The box comes after the picture that failed.
    EXPECT_TRUE(warnings.empty());
    ASSERT_TRUE(pumpUntil([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings.at(0).caption, "Save file error");
    EXPECT_EQ(warnings.at(0).text, "Can't save image to disk!\nPlease check disk free space, "
                                   "maybe the disk is full.");
    const QStringList jpegs = files("*.jpg", disk);
    ASSERT_GE(jpegs.size(), 2);
    for (const QString &path : jpegs) {
        const QByteArray bytes = ReadAll(path);
        EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8", 2))) << path.toStdString();
        // The number after the template bytes tells which picture a file came from. Since
        // AsRecorded keeps the length, the file must match that picture byte for byte, so no file
        // may be cut short.
        EXPECT_EQ(bytes, AsRecorded(numbered(bytes.mid(picture.size()).toInt())))
            << path.toStdString();
        EXPECT_FALSE(QImage::fromData(bytes, "JPG").isNull()) << path.toStdString();
    }
}

TEST_F(VistrelRecordingDiskFull, avi_recording_stops_with_the_warning_and_keeps_its_files)
{
    ASSERT_EQ(offline->put_AviPath(disk), VResult::ok());
    // Three pictures per AVI. JPEG recording is switched off so that only AVI files fill the disk.
    ASSERT_EQ(offline->put_JpgNumInAvi(3), VResult::ok());
    ASSERT_EQ(offline->put_Download(0), VResult::ok());
    ASSERT_EQ(offline->put_Avi(1), VResult::ok());
    int n = 0;
    int32_t on = 1;
    while (on != 0 && n < 10000) {
        show(++n);
        QThread::msleep(1);
        offline->get_Avi(&on);
    }
    ASSERT_EQ(on, 0);
    EXPECT_EQ(offline->StatusBar()->PaneText(VistrelStatusBar::Misc), "Save avi over.");
    ASSERT_TRUE(pumpUntil([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings.at(0).caption, "Save file error");
    EXPECT_EQ(warnings.at(0).text, "Can't save avi file to disk!\nPlease check disk free space, "
                                   "maybe the disk is full.");
    // Whole files of three pictures, and the one the disk filled up in, with what it held.
    const QStringList avis = files("*.avi", disk);
    ASSERT_GE(avis.size(), 1);
    int shortFiles = 0;
    for (const QString &path : avis) {
        const int frames = AviFrames(path);
        EXPECT_GE(frames, 1) << path.toStdString();
        EXPECT_LE(frames, 3) << path.toStdString();
        // A file with fewer than three pictures can only be the one the disk filled up in, so at
        // most one such file is allowed.
        shortFiles += frames < 3 ? 1 : 0;
    }
    EXPECT_LE(shortFiles, 1);
}

} // namespace
