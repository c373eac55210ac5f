// SPDX-License-Identifier: MIT
#include "SavePictureDialog.h"
#include "AboutBox.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// Returns "<missing>" when the file cannot be opened, so a missing file never equals any expected
// content, including the empty one.
QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The file already holds 100 bytes, so only a rewrite from scratch leaves exactly the 10 expected
// bytes; only the first FF E1 marker becomes FF E7, and the second stays.
TEST(SavePictureDialog, writes_the_picture_anew_with_its_first_app1_as_app7)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("shot.jpg"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100, 'x'));
    old.close();
    const QByteArray picture = QByteArrayLiteral("\xFF\xD8\xFF\xE1\x00\x02\xFF\xE1\xFF\xD9");
    QString asked;
    const int result = SavePictureDialog::Run(
        nullptr, picture, [&](QWidget *, const RecordDialog::SaveRequest &request) {
            // Joined with '|' so one comparison checks the default name, suffix and filter passed
            // to the save dialog.
            asked = request.defaultName + "|" + request.defaultSuffix + "|" + request.filter;
            return name;
        });
    EXPECT_EQ(result, SavePictureDialog::kWritten);
    EXPECT_EQ(asked, "RazIzuDad|jpg|*.jpg");
    EXPECT_EQ(readAll(name), QByteArrayLiteral("\xFF\xD8\xFF\xE7\x00\x02\xFF\xE1\xFF\xD9"));
}

TEST(SavePictureDialog, empty_picture_cancel_and_unwritable_file)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("empty.jpg"));
    // An empty picture still counts as written and leaves an empty file.
    EXPECT_EQ(SavePictureDialog::Write(name, {}), SavePictureDialog::kWritten);
    EXPECT_EQ(readAll(name), QByteArray());
    // An empty name from the save callback makes Run report a cancel.
    EXPECT_EQ(
        SavePictureDialog::Run(nullptr, "x", [](QWidget *, const auto &) { return QString(); }),
        SavePictureDialog::kCancelled);
    // Write fails rather than creating the missing folder.
    EXPECT_EQ(SavePictureDialog::Write(dir.filePath(QStringLiteral("no/such/folder.jpg")), "x"),
              SavePictureDialog::kFailed);
}

TEST(AboutBox, names_the_control_and_is_modal)
{
    auto box = AboutBox::Create(nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Vistrel")));
    EXPECT_TRUE(box->isModal());
}
