// SPDX-License-Identifier: MIT
#include "ImageNS.h"
#include "AppPaths.h"
#include "MainFormDesign.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The committed skin folder, found relative to the test data folder.
const QString kSkinFolder = QStringLiteral(VARNEX_TEST_DATA_DIR "/../../image");

// key is a control's object name, suffix its look, and file the expected file name, empty where
// the control has no picture.
struct FileNameCase {
    const char *key;
    const char *suffix;
    const char *file;
};

// Lets gtest print a case as its key joined with its look.
std::ostream &operator<<(std::ostream &os, const FileNameCase &c)
{
    return os << c.key << c.suffix;
}

class SkinFileName : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(SkinFileName, joins_base_name_look_and_extension)
{
    const FileNameCase &c = GetParam();
    EXPECT_EQ(ImageNS::getImageFileName(QString::fromLatin1(c.key), QString::fromLatin1(c.suffix),
                                        QStringLiteral(".gif")),
              QString::fromLatin1(c.file));
}

// Select buttons count from 0 but their files from 1, so HlBtns_15 maps to btn_16; HlBtns_16 lies
// beyond them and gets no name.
INSTANTIATE_TEST_SUITE_P(
    Rows, SkinFileName,
    ::testing::Values(FileNameCase{"PlaybackBtn", "_click", "btn_play_click.gif"},
                      FileNameCase{"AppCfgBtn", "", "btn_Psetting.gif"},
                      FileNameCase{"VL13Btn", "_on", "btn_view5_on.gif"},
                      FileNameCase{"HlBtns_0", "", "btn_1.gif"},
                      FileNameCase{"HlBtns_15", "_on", "btn_16_on.gif"},
                      FileNameCase{"ClockLbl", "", ""}, FileNameCase{"HlBtns_16", "", ""},
                      FileNameCase{"NormalLayoutBtn", "_click", ""}),
    [](const auto &row) {
        // An empty look is named _normal, so each row gets a distinct test name.
        return std::string(row.param.key) + (row.param.suffix[0] ? row.param.suffix : "_normal");
    });

class ImageNSTest : public ::testing::Test
{
protected:
    // The picture cache is cleared before and after each test, so the exact load counts below
    // start from nothing.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        QDir().mkpath(AppPaths::imageFolder());
        ImageNS::clearPictureCache();
    }
    void TearDown() override
    {
        ImageNS::clearPictureCache();
        AppPaths::setProgramFolder({});
    }

    // Copies one file of the committed skin into the scratch image folder.
    static void install(const QString &file)
    {
        ASSERT_TRUE(QFile::copy(kSkinFolder + "/" + file, AppPaths::imageFolder() + "/" + file));
    }

    QTemporaryDir m_dir;
};

TEST_F(ImageNSTest, every_picture_is_read_from_disk_once)
{
    install("btn_play.gif");
    install("btn_play_click.gif");
    QLabel button;
    button.setObjectName("PlaybackBtn");

    // Pressed and released three times.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ImageNS::showImage(&button, ImageNS::kClickLook).isNull());
        EXPECT_FALSE(ImageNS::showImage(&button, ImageNS::kNormalLook).isNull());
    }

    // Six showings but two files, so each file is read once and then served from the cache.
    EXPECT_EQ(ImageNS::diskLoadCount(), 2);
    EXPECT_EQ(ImageNS::getPictureCache().size(), 2);
    EXPECT_FALSE(button.pixmap().isNull());
}

TEST_F(ImageNSTest, a_missing_picture_leaves_the_control_bare_and_is_tried_again)
{
    install("btn_lock.gif");
    QLabel button;
    button.setObjectName("LockBtn");
    ASSERT_FALSE(ImageNS::showImage(&button, ImageNS::kNormalLook).isNull());

    // The missing picture clears the label even though the normal picture was shown on it, and the
    // failure is not cached.
    EXPECT_TRUE(ImageNS::showImage(&button, ImageNS::kOnLook).isNull());
    EXPECT_TRUE(button.pixmap().isNull());
    EXPECT_FALSE(ImageNS::getPictureCache().contains("btn_lock_on.gif"));

    install("btn_lock_on.gif");
    EXPECT_FALSE(ImageNS::showImage(&button, ImageNS::kOnLook).isNull());
    // Three reads: the normal picture, the failed try, and the one after installing.
    EXPECT_EQ(ImageNS::diskLoadCount(), 3);
}

TEST_F(ImageNSTest, a_control_without_a_picture_gets_none)
{
    QLabel clock;
    clock.setObjectName("ClockLbl");
    EXPECT_TRUE(ImageNS::showImage(&clock, ImageNS::kNormalLook).isNull());
    // A control missing from the picture map causes no disk read at all.
    EXPECT_EQ(ImageNS::diskLoadCount(), 0);
}

// The committed skin: every picture of the map, in every look, loads and fits its control.
TEST_F(ImageNSTest, the_skin_is_complete_and_sized_for_its_controls)
{
    const auto &names = ImageNS::getImageNames();
    // The map names 42 controls, each of which must have a rectangle in the main form's design.
    EXPECT_EQ(names.size(), 42);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        const auto design = MainFormDesign::rectOf(it.key());
        ASSERT_TRUE(design.has_value()) << it.key().toStdString();
        // The narrower twelfth select button shows the same picture as the others.
        const TwipRect size =
            it.key() == "HlBtns_11" ? *MainFormDesign::rectOf(u"HlBtns_10") : *design;
        // Each look of each control must load from the skin and match the control's size in the
        // design, converted from twips to pixels.
        for (const QString &look : {ImageNS::kNormalLook, ImageNS::kClickLook, ImageNS::kOnLook}) {
            const QString file = ImageNS::getImageFileName(it.key(), look, ".gif");
            const QPixmap picture = ImageNS::loadSkinPicture(file, kSkinFolder);
            ASSERT_FALSE(picture.isNull()) << file.toStdString();
            EXPECT_EQ(picture.size(), TwipRect::sizeToPixels(size.width, size.height))
                << file.toStdString();
        }
    }
}

} // namespace
