// SPDX-License-Identifier: MIT
#include "RecordDialog.h"
#include "CaptureRecorder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// A recorder host whose callbacks all do nothing, so the recorder can run with no status line,
// indicator, menu or message box to update.
class NullHost : public CaptureRecorderHost
{
public:
    void ShowRecordStatus(const QString &) override {}
    void ShowIndicator(int, int) override {}
    void SetRecordMenuText(const QString &) override {}
    void PostWarning(const QString &, const QString &) override {}
};

// A dialog over a fresh recorder, with the save dialog answering `chosenName` and every
// warning box recorded instead of shown.
class RecordDialogTest : public ::testing::Test
{
protected:
    // What the injected save dialog returns on each call; the save_as test clears it to act as a
    // cancel, after which the dialog leaves its fields as they were.
    QString chosenName;
    // Every warning in the order it was raised; tests compare the whole list, so one extra or
    // missing warning fails them.
    QStringList warnings; // "caption|text"
    NullHost host;
    // The recorder gets a clock that always reads 0 and a fixed time text, so whatever it derives
    // from them is the same in every run.
    CaptureRecorder recorder{host, [] { return int64_t(0); },
                             [] { return QStringLiteral("20260101000000"); }};
    // Built only by open(), so a test can set recorder properties first and see the dialog read
    // them when it is constructed.
    std::unique_ptr<RecordDialog> dialog;

    void open()
    {
        // The dialog has no parent and gets two callbacks instead of a file dialog and a message
        // box; joining caption and text with '|' lets a test match both in one string.
        dialog = std::make_unique<RecordDialog>(
            recorder, nullptr,
            [this](QWidget *, const RecordDialog::SaveRequest &) { return chosenName; },
            [this](QWidget *, const QString &caption, const QString &text) {
                warnings << caption + "|" + text;
            });
    }
    // Widgets are found by object name, the control id in decimal: id 306 finds the child named
    // "306".
    template <typename W> W *widget(int id) { return dialog->findChild<W *>(QString::number(id)); }
    QLineEdit *edit(int id) { return widget<QLineEdit>(id); }
    // Types `text` over the field's contents as a user would.
    void type(int id, const QString &text)
    {
        QLineEdit *field = edit(id);
        // A disabled field ignores the key events, so without this check the test would go on with
        // the old text and fail somewhere less clear.
        ASSERT_TRUE(field->isEnabled()) << id;
        // Select-all plus Backspace empties the field before typing, and keyClicks sends one key
        // per character, so the dialog's edit handling runs as it does for a user.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

} // namespace

// Recorder properties set before open() show up in their fields even though neither kind checkbox
// is checked and the AVI group and path field start disabled.
TEST_F(RecordDialogTest, opens_with_both_kinds_unchecked_and_fields_from_the_properties)
{
    // Asserted so the later checks never run against a value the recorder refused.
    ASSERT_TRUE(recorder.SetDownType(2).ok);
    ASSERT_TRUE(recorder.SetAviTotalTime(77).ok);
    recorder.SetAviPath(QStringLiteral("/rec/"));
    open();
    EXPECT_EQ(dialog->windowTitle(), "Image Recording");
    auto *tabs = dialog->findChild<QTabWidget *>();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "DownLoad");
    EXPECT_FALSE(widget<QCheckBox>(306)->isChecked());
    EXPECT_FALSE(widget<QCheckBox>(307)->isChecked());
    EXPECT_FALSE(widget<QGroupBox>(215)->isEnabled());
    EXPECT_FALSE(edit(221)->isEnabled());
    EXPECT_TRUE(widget<QRadioButton>(330)->isChecked());
    EXPECT_EQ(edit(341)->text(), "77");
    EXPECT_EQ(edit(221)->text(), "/rec/");
    // The interval field 343 and field 347 open with the same text.
    EXPECT_EQ(edit(347)->text(), edit(343)->text());
}

// Checkbox 306 enables the JPEG fields and 307 the AVI ones; within a kind, the selected radio
// enables only its own limit field.
TEST_F(RecordDialogTest, kind_and_radio_selection_enable_their_fields)
{
    open();
    widget<QCheckBox>(306)->setChecked(true);
    EXPECT_TRUE(edit(210)->isEnabled());
    EXPECT_FALSE(edit(221)->isEnabled());
    widget<QRadioButton>(331)->click(); // Time
    EXPECT_TRUE(edit(333)->isEnabled());
    EXPECT_FALSE(edit(207)->isEnabled());
    EXPECT_FALSE(edit(332)->isEnabled());
    widget<QRadioButton>(335)->click(); // No Limit
    EXPECT_FALSE(edit(333)->isEnabled());
    // With "Auto" (344) checked, the frame-rate field 217 becomes read-only rather than disabled,
    // and it is writable again once "Auto" is cleared.
    widget<QCheckBox>(307)->setChecked(true);
    widget<QCheckBox>(344)->setChecked(true);
    EXPECT_TRUE(edit(217)->isReadOnly());
    widget<QCheckBox>(344)->setChecked(false);
    EXPECT_FALSE(edit(217)->isReadOnly());
    widget<QCheckBox>(306)->setChecked(false);
    EXPECT_FALSE(edit(210)->isEnabled());
}

// The JPEG path is typed while the JPEG kind is checked, then that kind is cleared; Start writes
// only the AVI settings, so DownType and DownloadPath keep the values they had before open().
TEST_F(RecordDialogTest, start_with_only_avi_writes_only_avi_fields_and_starts_only_avi)
{
    const int downType = recorder.DownType();
    const QString jpegPath = recorder.DownloadPath();
    open();
    widget<QCheckBox>(306)->setChecked(true);
    widget<QRadioButton>(331)->click();
    type(210, QStringLiteral("/jpeg/"));
    widget<QCheckBox>(306)->setChecked(false);
    widget<QCheckBox>(307)->setChecked(true);
    // Radio 338 picks the AVI size limit, which the recorder reports as DownAviType 2 with 500 as
    // AviTotalSize.
    widget<QRadioButton>(338)->click();
    type(340, QStringLiteral("500"));
    type(218, QStringLiteral("25"));
    type(221, QStringLiteral("/avi/"));

    EXPECT_TRUE(dialog->Start());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(recorder.DownAviType(), 2);
    EXPECT_EQ(recorder.AviTotalSize(), 500);
    EXPECT_EQ(recorder.JpgNumInAvi(), 25);
    EXPECT_EQ(recorder.AviPath(), "/avi/");
    EXPECT_EQ(recorder.DownType(), downType);
    EXPECT_EQ(recorder.DownloadPath(), jpegPath);
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.Avi());
    EXPECT_FALSE(recorder.Download());
    EXPECT_TRUE(warnings.isEmpty());
    // Ends the recording this test started.
    recorder.StopFromMenu();
}

// With no kind checked, Start still returns true, but the 25 typed while AVI was checked never
// reaches JpgNumInAvi and no recording starts.
TEST_F(RecordDialogTest, start_with_no_kind_writes_and_starts_nothing)
{
    open();
    widget<QCheckBox>(307)->setChecked(true);
    type(218, QStringLiteral("25"));
    widget<QCheckBox>(307)->setChecked(false);
    const int before = recorder.JpgNumInAvi();
    EXPECT_TRUE(dialog->Start());
    EXPECT_EQ(recorder.JpgNumInAvi(), before);
    EXPECT_FALSE(recorder.IsRecording());
}

// One value the dialog refuses: the kind box is checked, the radio (if any) is clicked, and value
// is typed into field; warning is the single expected "caption|text".
struct RefusedCase {
    const char *name;
    bool avi;
    int radio; // radio button to select first, or 0
    int field;
    const char *value;
    const char *warning;
    // When false, as for the interval row, the dialog warns and restores the field but still
    // closes and starts recording.
    bool stays; // the dialog stays open
};

class RecordDialogRefused : public RecordDialogTest,
                            public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RecordDialogRefused, warns_restores_the_field_and_keeps_the_dialog)
{
    const RefusedCase &c = GetParam();
    open();
    widget<QCheckBox>(c.avi ? 307 : 306)->setChecked(true);
    if (c.radio != 0)
        widget<QRadioButton>(c.radio)->click();
    widget<QCheckBox>(344)->setChecked(false); // the frame rate is typed only without "Auto"
    // Read after the kind and radio are chosen, so the restore is checked against the text the
    // dialog showed just before typing.
    const QString before = edit(c.field)->text();
    type(c.field, QString::fromLatin1(c.value));

    // Start returns true exactly when the dialog closes, and the recorder records only in that
    // case.
    EXPECT_EQ(dialog->Start(), !c.stays);
    EXPECT_EQ(warnings, QStringList(QString::fromLatin1(c.warning)));
    EXPECT_EQ(edit(c.field)->text(), before);
    EXPECT_EQ(recorder.IsRecording(), !c.stays);
    recorder.StopFromMenu();
}

// The lambda names each instance after its row, giving names such as
// Cases/RecordDialogRefused.warns_restores_the_field_and_keeps_the_dialog/avi_size.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordDialogRefused,
    ::testing::Values(
        RefusedCase{"jpeg_size", false, 330, 332, "0",
                    "Invalid Value|Down size should be less than 2000000 and greater than 0!",
                    true},
        RefusedCase{"jpeg_interval_goes_on", false, 0, 343, "0",
                    "Invalid Value|interval number should not be less than 0!", false},
        RefusedCase{"avi_size", true, 338, 340, "0",
                    "Invalid Value|Avi Down size should be less than 2000000 and greater than 0!",
                    true},
        RefusedCase{"avi_number", true, 345, 346, "0",
                    "Invalid Value|Down number should be greater than 0!", true},
        RefusedCase{"frame_rate", true, 0, 217, "0", "frame should not be 0!|Invalid Value", true},
        RefusedCase{"frames_per_file", true, 0, 218, "10000",
                    "Invalid Value|Max Jpeg Number is greater than 0 and less than 10000!", true}),
    [](const auto &row) { return std::string(row.param.name); });

// The chosen name is cut after its last separator, slash or backslash, and the extension is
// dropped at the last dot: "/home/op/day.one.jpg" gives "/home/op/" and "day.one".
TEST_F(RecordDialogTest, save_as_splits_the_chosen_name_into_path_and_prefix)
{
    open();
    widget<QCheckBox>(307)->setChecked(true);
    chosenName = QStringLiteral("C:\\rec\\cam1.avi");
    dialog->ChooseSaveName(true);
    EXPECT_EQ(edit(221)->text(), "C:\\rec\\");
    EXPECT_EQ(edit(220)->text(), "cam1");
    chosenName = QStringLiteral("/home/op/day.one.jpg");
    dialog->ChooseSaveName(false);
    EXPECT_EQ(edit(210)->text(), "/home/op/");
    EXPECT_EQ(edit(211)->text(), "day.one");
    chosenName.clear(); // the user cancelled: nothing changes
    dialog->ChooseSaveName(true);
    EXPECT_EQ(edit(220)->text(), "cam1");
    // The chosen name counts as an edit and is written on "Start".
    ASSERT_TRUE(dialog->Start());
    EXPECT_EQ(recorder.AviPath(), "C:\\rec\\");
    EXPECT_EQ(recorder.AviPre(), "cam1");
    recorder.StopFromMenu();
}
