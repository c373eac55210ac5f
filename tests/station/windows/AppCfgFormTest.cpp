// SPDX-License-Identifier: MIT
#include "AppCfgForm.h"
#include "Camera.h"
#include "CameraDAO.h"
#include "CameraSection.h"
#include "CameraSettingsTab.h"
#include "ConnNS.h"
#include "DriveForecastSource.h"
#include "IniFile.h"
#include "Schedule.h"
#include "ScheduleItem.h"
#include "ScheduleNS.h"
#include "ScheduleTab.h"
#include "Viewer.h"
#include "WindowsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <sys/stat.h>

namespace
{

class AppCfgFormTest : public WindowsFixture
{
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        ASSERT_TRUE(AppConfigNS::initialize());
        for (int i = 0; i < CameraNS::count(); ++i) {
            ASSERT_NE(CameraNS::getCamera(i), nullptr);
        }
        Camera *camera = CameraNS::getCamera(0);
        QDir().mkpath(path("video1"));
        QDir().mkpath(path("snap1"));
        camera->setVideoPath(path("video1"));
        camera->setSnapshotPath(path("snap1"));
        camera->setIP(QStringLiteral("127.0.0.1"));
        camera->setPort(8080);
    }

    static QByteArray readAll(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void chooseCamera(AppCfgForm &form, int row)
    {
        form.tabs()->setCurrentIndex(AppCfgForm::CameraTab);
        form.cameraList()->setCurrentRow(row);
    }

    QLineEdit *cameraField(AppCfgForm &form, const char *name)
    {
        return form.cameraTab()->field(QLatin1String(name));
    }

    static void writeText(const QString &file, const QString &text)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
};

TEST_F(AppCfgFormTest, opening_shows_the_settings_and_the_first_camera)
{
    AppConfigNS::appConfig().MaxNumEvent = 42;
    AppConfigNS::appConfig().InitViewerLayoutType = 9;
    AppCfgForm form;
    EXPECT_EQ(form.tabs()->currentIndex(), AppCfgForm::ApplicationTab);
    EXPECT_FALSE(form.cameraList()->isEnabled());
    EXPECT_EQ(form.appField(2)->text(), "42");
    EXPECT_EQ(form.appField(AppCfgForm::kLostFieldIndex)->text(), "30");
    // The label shows its whole text beside the field it names.
    QLabel *lostLabel = form.lostLabel();
    EXPECT_LE(lostLabel->sizeHint().width(), lostLabel->width()) << lostLabel->text().toStdString();
    EXPECT_LE(lostLabel->geometry().right(),
              form.appField(AppCfgForm::kLostFieldIndex)->geometry().left());
    EXPECT_EQ(form.layoutCombo()->currentText(), "9");
    EXPECT_EQ(form.cameraList()->count(), 16);
    EXPECT_EQ(form.cameraList()->item(15)->text(), "Camera 16");

    form.tabs()->setCurrentIndex(AppCfgForm::CameraTab);
    EXPECT_TRUE(form.cameraList()->isEnabled());
    EXPECT_EQ(form.selectedCamera(), CameraNS::getCamera(0));
    EXPECT_EQ(cameraField(form, "camTxt2")->text(), "8080");
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("video1"));

    form.layoutCombo()->activated(form.layoutCombo()->findText("4"));
    EXPECT_EQ(AppConfigNS::appConfig().InitViewerLayoutType, 4);
}

TEST_F(AppCfgFormTest, ok_with_a_missing_video_folder_saves_nothing_and_stays_open)
{
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    const QByteArray before = readAll(AppPaths::configFile());
    cameraField(form, "camTxt3")->setText(path("no/such/folder"));
    form.appField(2)->setText("77");

    form.button("fBtn1")->click();
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{7});
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("video1")); // restored
    EXPECT_EQ(readAll(AppPaths::configFile()), before);
    EXPECT_NE(AppConfigNS::appConfig().MaxNumEvent, 77);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(m_asked.waitingShown, 0);
}

TEST_F(AppCfgFormTest, ok_from_the_application_tab_says_which_camera_field_is_refused)
{
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    const QByteArray before = readAll(AppPaths::configFile());
    cameraField(form, "camTxt1")->setText("127.0.0.9"); // an edit still to be applied
    cameraField(form, "camTxt3")->setText(path("no/such/folder"));
    form.tabs()->setCurrentIndex(AppCfgForm::ApplicationTab);

    form.button("fBtn1")->click();
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{7});
    EXPECT_EQ(form.tabs()->currentIndex(), AppCfgForm::CameraTab);
    EXPECT_TRUE(form.cameraList()->isEnabled());
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("video1")); // restored
    EXPECT_EQ(cameraField(form, "camTxt1")->text(), "127.0.0.9");    // kept for the next try
    EXPECT_EQ(readAll(AppPaths::configFile()), before);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(AppCfgFormTest, a_stored_folder_that_is_gone_is_said_from_any_tab)
{
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    ASSERT_TRUE(QDir(path("snap1")).removeRecursively());
    form.tabs()->setCurrentIndex(AppCfgForm::UserTab);

    form.button("fBtn2")->click(); // Apply
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{7});
    EXPECT_EQ(form.tabs()->currentIndex(), AppCfgForm::CameraTab);
    EXPECT_EQ(m_asked.waitingShown, 0);
}

TEST_F(AppCfgFormTest, ok_stores_the_settings_and_writes_the_file)
{
    AppCfgForm form;
    form.show();
    const QByteArray before = readAll(AppPaths::configFile());
    form.appField(0)->setText("12");
    form.appField(1)->setText("500");
    form.appField(2)->setText("77");
    form.appField(AppCfgForm::kLostFieldIndex)->setText("45");
    form.contRecCheck()->setChecked(false);
    form.button("fBtn1")->click();
    EXPECT_TRUE(m_asked.infos.empty());
    EXPECT_EQ(AppConfigNS::appConfig().CameraLostSec, 45);
    EXPECT_EQ(AppConfigNS::appConfig().FreeSpaceAlertPercent, 12);
    EXPECT_EQ(AppConfigNS::appConfig().FreeSpaceAlertSize, 500);
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 77);
    EXPECT_FALSE(AppConfigNS::appConfig().ContRec);
    EXPECT_NE(readAll(AppPaths::configFile()), before);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(m_asked.waiting, std::vector<qint16>{24});
    EXPECT_EQ(m_asked.waitingShown, 0);
}

TEST_F(AppCfgFormTest, a_refused_application_field_keeps_earlier_values_and_the_file)
{
    struct Case {
        int field;
        const char *text;
        qint16 message;
    };
    const Case cases[] = {{0, "-1", 26}, {1, "x", 27}, {2, "", 28}, {3, "4", 43}, {3, "3601", 43}};
    for (const Case &c : cases) {
        m_asked = {};
        AppConfigNS::appConfig() = AppConfig();
        AppCfgForm form;
        form.show();
        const QByteArray before = readAll(AppPaths::configFile());
        for (int i = 0; i < 3; ++i) {
            form.appField(i)->setText("9");
        }
        form.appField(c.field)->setText(QLatin1String(c.text));
        form.button("fBtn1")->click();
        EXPECT_EQ(m_asked.infos, std::vector<qint16>{c.message}) << c.field;
        EXPECT_EQ(readAll(AppPaths::configFile()), before) << c.field;
        EXPECT_TRUE(form.isVisible()) << c.field;
        if (c.field > 0) {
            EXPECT_EQ(AppConfigNS::appConfig().FreeSpaceAlertPercent, 9) << c.field;
        }
        EXPECT_NE(form.appField(c.field)->text(), QLatin1String(c.text)) << "restored";
    }
}

// What the station forecasts for its drives, set by the test.
class FakeDriveForecast : public DriveForecastSource
{
public:
    QStringList texts;
    QStringList driveForecastTexts() const override { return texts; }
};

TEST_F(AppCfgFormTest, application_tab_shows_each_drives_forecast_and_stores_the_alert_days)
{
    FakeDriveForecast source;
    source.texts = {QStringLiteral("/media/rec: 12.4 days left at 3.1 GB/day"),
                    QStringLiteral("/mnt/<b>usb: keeps 9.8 days of recordings")};
    DriveForecastSource::setCurrent(&source);
    AppCfgForm form;
    form.show();
    auto *forecast = form.findChild<QLabel *>(QStringLiteral("aDriveForecastLbl"));
    auto *label = form.findChild<QLabel *>(QStringLiteral("aForecastDaysLbl"));
    auto *days = form.findChild<QLineEdit *>(QStringLiteral("aForecastDaysFld"));
    ASSERT_TRUE(forecast && label && days);
    EXPECT_EQ(forecast->text(), source.texts.join(QLatin1Char('\n')));
    EXPECT_EQ(forecast->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_LE(label->sizeHint().width(), label->width()) << "the label shows its whole text";
    EXPECT_EQ(days->text(), QStringLiteral("3"));

    // A later forecast shows when the tab is brought up again.
    source.texts = {QStringLiteral("/media/rec: not filling up")};
    form.tabs()->setCurrentIndex(AppCfgForm::UserTab);
    form.tabs()->setCurrentIndex(AppCfgForm::ApplicationTab);
    EXPECT_EQ(forecast->text(), source.texts.front());

    days->setText(QStringLiteral("-1"));
    form.button("fBtn1")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{117});
    EXPECT_EQ(days->text(), QStringLiteral("3"));
    EXPECT_EQ(AppConfigNS::appConfig().ForecastAlertDays, 3);

    days->setText(QStringLiteral("7"));
    form.button("fBtn1")->click();
    EXPECT_EQ(AppConfigNS::appConfig().ForecastAlertDays, 7);
    DriveForecastSource::setCurrent(nullptr);
}

TEST_F(AppCfgFormTest, camera_fields_are_checked_in_order)
{
    struct Case {
        const char *field;
        const char *text;
        qint16 message; // 0: accepted
    };
    const Case cases[] = {
        {"camTxt2", "65535", 0},  {"camTxt2", "65536", 39}, {"camTxt8", "30", 0},
        {"camTxt8", "31", 40},    {"camTxt5", "99999", 0},  {"camTxt5", "-1", 41},
        {"camTxt7", "", 7},       {"camTxt9", "31", 118},   {"camTxt9", "-1", 118},
        {"camTxt9", "0", 0},      {"camTxt9", "30", 0},     {"camTxt10", "100", 0},
        {"camTxt10", "101", 124}, {"camTxt10", "-1", 124},  {"camTxt10", "", 124},
    };
    for (const Case &c : cases) {
        m_asked = {};
        AppCfgForm form;
        chooseCamera(form, 0);
        cameraField(form, c.field)->setText(QLatin1String(c.text));
        form.button("fBtn2")->click();
        if (c.message == 0) {
            EXPECT_TRUE(m_asked.infos.empty()) << c.field << "=" << c.text;
            EXPECT_EQ(cameraField(form, c.field)->text(), QLatin1String(c.text));
        } else {
            EXPECT_EQ(m_asked.infos, std::vector<qint16>{c.message}) << c.field << "=" << c.text;
        }
    }
    EXPECT_EQ(CameraNS::getCamera(0)->VideoNumFrame(), 99999);
    EXPECT_EQ(CameraNS::getCamera(0)->VideoFrameRate(), 30);
    EXPECT_EQ(CameraNS::getCamera(0)->PreRecordSeconds(), 30);
    EXPECT_EQ(CameraNS::getCamera(0)->SoftwareMotion(), 100);
}

// Each field holds its own setting: distinct values go into the camera one for one and come
// back into the same fields, so no field is bound to a neighbour's setting.
TEST_F(AppCfgFormTest, every_camera_field_goes_to_its_own_setting_and_back)
{
    QDir().mkpath(path("video2"));
    QDir().mkpath(path("snap2"));
    const std::pair<const char *, QString> typed[] = {
        {"camTxt1", "127.0.0.2"}, {"camTxt2", "8181"},         {"camTxt6", "operator"},
        {"camTxt4", "op-secret"}, {"camTxt3", path("video2")}, {"camTxt8", "12"},
        {"camTxt5", "345"},       {"camTxt7", path("snap2")},  {"camTxt9", "7"},
        {"camTxt10", "55"},
    };
    {
        AppCfgForm form;
        chooseCamera(form, 0);
        for (const auto &[name, text] : typed)
            cameraField(form, name)->setText(text);
        form.button("fBtn2")->click();
        ASSERT_TRUE(m_asked.infos.empty());
    }
    const Camera &camera = *CameraNS::getCamera(0);
    EXPECT_EQ(camera.IP(), "127.0.0.2");
    EXPECT_EQ(camera.Port(), 8181);
    EXPECT_EQ(camera.LoginID(), "operator");
    EXPECT_EQ(camera.Password(), "op-secret");
    EXPECT_EQ(camera.VideoPath(), path("video2"));
    EXPECT_EQ(camera.VideoFrameRate(), 12);
    EXPECT_EQ(camera.VideoNumFrame(), 345);
    EXPECT_EQ(camera.SnapshotPath(), path("snap2"));
    EXPECT_EQ(camera.PreRecordSeconds(), 7);
    EXPECT_EQ(camera.SoftwareMotion(), 55);

    AppCfgForm reopened;
    chooseCamera(reopened, 0);
    for (const auto &[name, text] : typed)
        EXPECT_EQ(cameraField(reopened, name)->text(), text) << name;
}

TEST_F(AppCfgFormTest, folder_choosers_fill_the_fields)
{
    AppCfgForm form;
    chooseCamera(form, 0);
    m_answers.folder = path("chosen");
    form.cameraTab()->findChild<QPushButton *>("camBtn3")->click();
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("chosen"));

    m_answers.folder = QStringLiteral("/");
    form.cameraTab()->findChild<QPushButton *>("camBtn4")->click();
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{20});
    EXPECT_EQ(cameraField(form, "camTxt7")->text(), path("snap1"));
}

TEST_F(AppCfgFormTest, schedule_add_modify_remove)
{
    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::SchedulingTab);
    ScheduleTab *tab = form.scheduleTab();
    Schedule *schedule = CameraNS::getCamera(0)->getSchedule();
    ASSERT_NE(schedule, nullptr);
    const std::size_t before = schedule->getItems().size();

    tab->field("schTxt2")->setText("8");
    tab->field("schTxt1")->setText("30");
    tab->field("schTxt5")->setText("600");
    tab->weekdays()->setCurrentIndex(0);
    tab->button("schBtn1")->click();
    ASSERT_EQ(schedule->getItems().size(), before + 1);
    EXPECT_EQ(tab->itemList()->item(tab->itemList()->count() - 1)->text(),
              "08:30 ALL ALL, ALL, 600s");

    tab->field("schTxt2")->setText("x");
    tab->button("schBtn1")->click();
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{33});
    EXPECT_EQ(schedule->getItems().size(), before + 1);

    tab->itemList()->setCurrentRow(-1);
    tab->itemList()->clearSelection();
    tab->button("schBtn2")->click();
    tab->itemList()->setCurrentRow(static_cast<int>(before));
    tab->field("schTxt2")->setText("9");
    tab->button("schBtn2")->click();
    EXPECT_EQ(m_asked.infos, (std::vector<qint16>{33, 8}));
    EXPECT_EQ(schedule->getItems().back()->getHour(), 9);
    EXPECT_TRUE(tab->itemList()->item(static_cast<int>(before))->text().startsWith("09:30"));

    tab->button("schBtn3")->click();
    EXPECT_EQ(schedule->getItems().size(), before);
    EXPECT_EQ(tab->itemList()->count(), static_cast<int>(before));
}

TEST_F(AppCfgFormTest, every_schedule_field_goes_to_its_own_item_value_and_back)
{
    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::SchedulingTab);
    ScheduleTab *tab = form.scheduleTab();
    Schedule *schedule = CameraNS::getCamera(0)->getSchedule();
    const std::pair<const char *, QString> typed[] = {
        {"schTxt2", "8"},  {"schTxt1", "30"},  {"schTxt4", "4"},
        {"schTxt3", "17"}, {"schTxt5", "600"},
    };
    for (const auto &[name, text] : typed)
        tab->field(name)->setText(text);
    tab->weekdays()->setCurrentIndex(0);
    tab->button("schBtn1")->click();
    ASSERT_TRUE(m_asked.infos.empty());
    ASSERT_EQ(schedule->getItems().size(), 1u);
    const ScheduleItem &item = *schedule->getItems().front();
    EXPECT_EQ(item.getHour(), 8);
    EXPECT_EQ(item.getMinute(), 30);
    EXPECT_EQ(item.getMonth(), 4);
    EXPECT_EQ(item.getDay(), 17);
    EXPECT_EQ(item.getDuration(), 600);

    for (const auto &[name, text] : typed)
        tab->field(name)->clear();
    emit tab->itemList()->itemClicked(tab->itemList()->item(0));
    for (const auto &[name, text] : typed)
        EXPECT_EQ(tab->field(name)->text(), text) << name;
}

TEST_F(AppCfgFormTest, schedule_modify_asks_for_a_weekday_choice_and_changes_nothing)
{
    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::SchedulingTab);
    ScheduleTab *tab = form.scheduleTab();
    Schedule *schedule = CameraNS::getCamera(0)->getSchedule();
    tab->field("schTxt2")->setText("8");
    tab->field("schTxt1")->setText("30");
    tab->weekdays()->setCurrentIndex(0);
    tab->button("schBtn1")->click();
    ASSERT_FALSE(schedule->getItems().empty());
    const int row = tab->itemList()->count() - 1;
    const QString line = tab->itemList()->item(row)->text();

    tab->itemList()->setCurrentRow(row);
    tab->weekdays()->setCurrentIndex(-1); // the placeholder: nothing chosen
    tab->field("schTxt2")->setText("9");
    tab->button("schBtn2")->click();
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{38});
    EXPECT_EQ(schedule->getItems().back()->getHour(), 8);
    EXPECT_EQ(tab->itemList()->item(row)->text(), line);
}

TEST_F(AppCfgFormTest, schedule_refuses_an_item_the_file_cannot_keep)
{
    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::SchedulingTab);
    ScheduleTab *tab = form.scheduleTab();
    Schedule *schedule = CameraNS::getCamera(0)->getSchedule();
    ASSERT_TRUE(schedule->getItems().empty());
    tab->field("schTxt2")->setText("8");
    tab->weekdays()->setCurrentIndex(0);
    for (int minute = 0; minute < 11; ++minute) {
        tab->field("schTxt1")->setText(QString::number(minute));
        tab->button("schBtn1")->click();
    }
    ASSERT_EQ(schedule->getItems().size(), 11u);
    ASSERT_TRUE(m_asked.infos.empty());

    tab->field("schTxt1")->setText("30");
    tab->button("schBtn1")->click();

    EXPECT_EQ(m_asked.infos, std::vector<qint16>{42});
    EXPECT_EQ(schedule->getItems().size(), 11u);
    EXPECT_EQ(tab->itemList()->count(), 11);
    // What the window holds is what a save and the next start keep (a plain file begins with
    // its App section).
    QFile plain(path("export.ini"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[App]\r\n");
    plain.close();
    ASSERT_TRUE(CameraNS::getCamera(0)->save(path("export.ini")));
    auto reloaded = ScheduleNS::createSchedule(CameraNS::getCamera(0));
    ASSERT_TRUE(reloaded->load(path("export.ini")));
    EXPECT_EQ(reloaded->getItems().size(), 11u);

    // Removing one makes room again.
    tab->itemList()->setCurrentRow(0);
    tab->button("schBtn3")->click();
    tab->button("schBtn1")->click();
    EXPECT_EQ(schedule->getItems().size(), 11u);
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{42});
}

TEST_F(AppCfgFormTest, restore_shows_the_stored_camera_again_and_needs_a_camera)
{
    AppCfgForm form;
    form.restore(); // still on the application tab: no camera chosen yet
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{32});

    chooseCamera(form, 0);
    cameraField(form, "camTxt1")->setText("10.0.0.9");
    cameraField(form, "camTxt2")->setText("81");
    form.cameraTab()->motionDetection()->setChecked(!CameraNS::getCamera(0)->MotionDetection());
    form.cameraTab()->restoreButton()->click();
    EXPECT_EQ(cameraField(form, "camTxt1")->text(), "127.0.0.1");
    EXPECT_EQ(cameraField(form, "camTxt2")->text(), "8080");
    EXPECT_EQ(form.cameraTab()->motionDetection()->isChecked(),
              CameraNS::getCamera(0)->MotionDetection());
    EXPECT_EQ(CameraNS::getCamera(0)->IP(), "127.0.0.1"); // nothing was applied
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{32});
}

TEST_F(AppCfgFormTest, double_clicks_on_the_folder_fields_open_the_chooser)
{
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    m_answers.folder = path("chosen-video");
    doubleClick(cameraField(form, "camTxt3"));
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("chosen-video"));

    m_answers.folder = path("chosen-snapshots");
    doubleClick(cameraField(form, "camTxt7"));
    EXPECT_EQ(cameraField(form, "camTxt7")->text(), path("chosen-snapshots"));

    // A cancelled chooser leaves the field as it was.
    m_answers.folder.clear();
    doubleClick(cameraField(form, "camTxt3"));
    EXPECT_EQ(cameraField(form, "camTxt3")->text(), path("chosen-video"));
    EXPECT_TRUE(m_asked.infos.empty());
}

TEST_F(AppCfgFormTest, export_keeps_foreign_sections_and_is_owner_only)
{
    const QString file = path("exported.ini");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Foreign]\nkept=yes\n");
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    AppCfgForm form;
    m_answers.saveFile = file;
    form.button("appExpCfgBtn")->click();
    EXPECT_TRUE(m_asked.errors.empty());
    const QByteArray text = readAll(file);
    EXPECT_TRUE(text.contains("[Foreign]"));
    EXPECT_TRUE(text.contains("kept=yes"));
    EXPECT_TRUE(text.contains("[App]"));
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(AppCfgFormTest, import_takes_the_file_and_a_failed_one_says_so)
{
    const QString good = path("good.ini");
    {
        QFile out(good);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[App]\nMAX_NUM_OF_EVENT=55\n");
    }
    AppCfgForm form;
    m_answers.openFile = good;
    form.button("appImpCfgBtn")->click();
    EXPECT_TRUE(m_asked.errors.empty());
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 55);
    EXPECT_EQ(form.appField(2)->text(), "55");

    m_answers.openFile = path("missing.ini");
    form.button("appImpCfgBtn")->click();
    EXPECT_EQ(m_asked.errors, std::vector<qint16>{6});
}

TEST_F(AppCfgFormTest, ok_after_an_import_keeps_the_imported_camera)
{
    AppConfigNS::RecordHooks hooks;
    CameraDAO::addStoreHooks(hooks);
    AppConfigNS::setRecordHooks(std::move(hooks));
    QDir().mkpath(path("video2"));
    QDir().mkpath(path("snap2"));
    const QString file = path("imported.ini");
    writeText(file, QStringLiteral("[App]\nMAX_NUM_OF_EVENT=55\n[Camera1]\nIP=127.0.0.2\n"
                                   "PORT=8081\nVIDEO_PATH=%1\nVIDEO_FRAME_RATE=12\n"
                                   "SNAPSHOT_PATH=%2\n")
                        .arg(path("video2"), path("snap2")));
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    m_answers.openFile = file;
    form.button("appImpCfgBtn")->click();
    ASSERT_TRUE(m_asked.errors.empty());
    EXPECT_EQ(cameraField(form, "camTxt1")->text(), "127.0.0.2");
    EXPECT_EQ(cameraField(form, "camTxt8")->text(), "12");

    form.button("fBtn1")->click();
    ASSERT_TRUE(m_asked.infos.empty());
    Camera *camera = CameraNS::getCamera(0);
    EXPECT_EQ(camera->IP(), "127.0.0.2");
    EXPECT_EQ(camera->Port(), 8081);
    EXPECT_EQ(camera->VideoFrameRate(), 12);
    EXPECT_EQ(camera->VideoPath(), path("video2"));
    IniFile saved;
    ASSERT_TRUE(AppConfigNS::readDocument(QString(), saved));
    EXPECT_EQ(saved.text("Camera1", "VIDEO_PATH", QString(), 1024), path("video2"));
}

TEST_F(AppCfgFormTest, password_change_steps)
{
    // A station started on a saved configuration has looked up only the account that logged in.
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    UserNS::clear();
    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    struct Case {
        const char *name;
        std::vector<std::optional<QString>> answers;
        std::vector<qint16> errors;
        bool changed;
    };
    const Case cases[] = {
        {"cancel own", {std::nullopt}, {}, false},
        {"wrong own", {QString("nope")}, {9}, false},
        {"cancel first", {QString("admin"), std::nullopt}, {}, false},
        {"cancel second", {QString("admin"), QString("new1"), std::nullopt}, {}, false},
        {"differ", {QString("admin"), QString("new1"), QString("new2")}, {14}, false},
        {"changed", {QString("admin"), QString("new1"), QString("new1")}, {}, true},
    };
    AppCfgForm form;
    form.updateUserList();
    ASSERT_EQ(form.userList()->count(), 2);
    EXPECT_EQ(form.userList()->itemText(0), "admin");
    const int guest = form.userList()->findText("guest");
    ASSERT_GE(guest, 0);
    form.userList()->setCurrentIndex(guest);
    for (const Case &c : cases) {
        m_asked = {};
        m_answers.texts = c.answers;
        form.button("uChgPwdBtn")->click();
        EXPECT_EQ(m_asked.errors, c.errors) << c.name;
        EXPECT_EQ(m_asked.texts.size(), c.changed ? 1u : 0u) << c.name;
        EXPECT_EQ(UserNS::findRegistered("guest")->checkPassword("new1"), c.changed) << c.name;
    }

    // OK saves it: a station that starts afresh knows guest only by the new password.
    form.button("fBtn1")->click();
    UserNS::clear();
    EXPECT_FALSE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("new1")));
    m_asked = {};
    form.button("uChgPwdBtn")->click();
    EXPECT_EQ(m_asked.errors, std::vector<qint16>{16});
    EXPECT_TRUE(m_asked.prompts.empty());
}

TEST_F(AppCfgFormTest, a_password_change_whose_hash_fails_says_so_and_keeps_the_old_password)
{
    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    UserNS::getOrCreateUser(QStringLiteral("guest"));
    AppCfgForm form;
    form.updateUserList();
    form.userList()->setCurrentIndex(form.userList()->findText("guest"));
    PasswordHash::failHashingForTests(true);
    m_answers.texts = {QString("admin"), QString("new1"), QString("new1")};

    form.button("uChgPwdBtn")->click();

    EXPECT_EQ(m_asked.texts, std::vector<QString>{Authority::notStoredText()});
    const UserNS::UserPtr guest = UserNS::findRegistered(QStringLiteral("guest"));
    EXPECT_TRUE(guest->checkPassword(QStringLiteral("guest")));
    EXPECT_FALSE(guest->checkPassword(QStringLiteral("new1")));
}

TEST_F(AppCfgFormTest, an_mjpeg_camera_is_stored_with_its_address_and_no_password_in_it)
{
    AppCfgForm form;
    form.show();
    chooseCamera(form, 0);
    CameraSettingsTab *tab = form.cameraTab();
    EXPECT_FALSE(tab->streamAddress()->isEnabled()); // the push-stream camera needs none
    tab->cameraKind()->setCurrentIndex(ConnNS::kMjpegCamera);
    EXPECT_TRUE(tab->streamAddress()->isEnabled());
    tab->streamAddress()->setText(" http://127.0.0.1:8081/video.mjpg ");
    cameraField(form, "camTxt6")->setText("viewer");
    cameraField(form, "camTxt4")->setText("p@ss:w/rd");
    form.button("fBtn1")->click();
    ASSERT_TRUE(m_asked.infos.empty());

    const Camera *camera = CameraNS::getCamera(0);
    EXPECT_EQ(camera->CameraKind(), ConnNS::kMjpegCamera);
    EXPECT_EQ(camera->StreamAddress(), QStringLiteral("http://127.0.0.1:8081/video.mjpg"));
    EXPECT_EQ(camera->getViewer()->CameraKind(), ConnNS::kMjpegCamera);
    // What the camera record writes into its section.
    IniFile document;
    CameraDAO::save(*camera, document);
    CameraSection stored;
    stored.read(document, 1, QString(), QString());
    EXPECT_EQ(stored.CameraKind, ConnNS::kMjpegCamera);
    EXPECT_EQ(stored.StreamAddress, camera->StreamAddress());

    AppCfgForm again;
    again.show();
    chooseCamera(again, 0);
    EXPECT_EQ(again.cameraTab()->cameraKind()->currentIndex(), ConnNS::kMjpegCamera);
    EXPECT_EQ(again.cameraTab()->streamAddress()->text(), camera->StreamAddress());
}

TEST_F(AppCfgFormTest, a_stream_address_that_does_not_fit_its_kind_is_refused)
{
    struct Case {
        int kind;
        const char *address;
        qint16 message;
    };
    const Case cases[] = {
        {ConnNS::kMjpegCamera, "rtsp://cam/stream1", 119},
        {ConnNS::kRtspCamera, "http://cam/video.mjpg", 119},
        {ConnNS::kMjpegCamera, "http:///video.mjpg", 120},
        {ConnNS::kMjpegCamera, "http://admin:secret@cam/video.mjpg", 121},
    };
    for (const Case &c : cases) {
        m_asked = {};
        AppCfgForm form;
        chooseCamera(form, 0);
        form.cameraTab()->cameraKind()->setCurrentIndex(c.kind);
        form.cameraTab()->streamAddress()->setText(QLatin1String(c.address));
        form.button("fBtn2")->click();
        EXPECT_EQ(m_asked.infos, std::vector<qint16>{c.message}) << c.address;
        // The camera keeps what it had, and the field shows it again.
        EXPECT_EQ(CameraNS::getCamera(0)->CameraKind(), ConnNS::kDesignCamera) << c.address;
        EXPECT_EQ(form.cameraTab()->streamAddress()->text(), QString()) << c.address;
        EXPECT_EQ(form.cameraTab()->cameraKind()->currentIndex(), ConnNS::kDesignCamera);
    }
}

} // namespace
