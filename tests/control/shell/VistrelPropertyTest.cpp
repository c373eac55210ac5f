// SPDX-License-Identifier: MIT
#include "CameraFixture.h"
#include "VistrelDispatch.h"

#include <QDir>

#include <vector>

using tavlin::VResult;

namespace
{

// Error text for a put or call that needs administrator rights; rows with no camera and rows for
// an ordinary user both expect it.
constexpr char kNotAdmin[] = "You are not an administrator";

// One row of the put and call table: the fixture connects at the row's level, the test invokes the
// member through the dispatch table, then compares the code, the description and, when after is
// set, the text the get returns.
struct PutCase {
    const char *name;
    int level;   // 0 no camera, 1 ordinary user, 2 administrator
    bool method; // a method call (value holds its arguments) instead of a put
    const char *member;
    const char *value;
    VResult::Code code;
    // The description is compared on every row, so an Ok or False row expects an empty string
    // here.
    const char *error; // the error text, for Code::Error
    // The get runs even after a refused put, so a row can show that the old value stayed, as with
    // interval_negative reading back 60.
    const char *after; // the get afterwards; nullptr: not checked
};

// Short names keep each table row on one line.
constexpr auto Ok = VResult::Code::Ok;
constexpr auto False = VResult::Code::False;
constexpr auto Err = VResult::Code::Error;

// Level 0 rows get a control with no camera started at all.
class VistrelPutRules : public CameraFixture, public ::testing::WithParamInterface<PutCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().level > 0)
            startCamera();
        makeControl();
        if (GetParam().level > 0) {
            connectAs(GetParam().level);
            // The camera's first status block has set the reported values.
            ASSERT_TRUE(pumpUntil([&] {
                int32_t quality = -1;
                int32_t frequency = -1;
                control->get_Quality(&quality);
                control->get_Frequency(&frequency);
                return quality != -1 && frequency != -1;
            }));
        }
    }
};

TEST_P(VistrelPutRules, checks_level_and_value_and_reports_the_result)
{
    const PutCase &c = GetParam();
    const tavlin::VistrelMember *m = tavlin::findVistrelMember(QString::fromLatin1(c.member));
    ASSERT_NE(m, nullptr);
    VResult result = VResult::ok();
    // Method arguments are split on commas with empty parts skipped and each one trimmed: "1, 51"
    // gives two arguments, while ", pw" gives the single argument "pw".
    if (c.method) {
        QStringList args;
        for (const QString &a : QString::fromLatin1(c.value).split(',', Qt::SkipEmptyParts))
            args << a.trimmed();
        QString out;
        // The call's output text is not checked here; only the result counts.
        result = m->call(*control, args, &out);
    } else {
        result = m->put(*control, QString::fromLatin1(c.value));
    }
    EXPECT_EQ(result.code(), c.code);
    EXPECT_EQ(result.description(), QString::fromLatin1(c.error));
    // Only error results are required to name the source.
    if (c.code == Err) {
        EXPECT_EQ(result.source(), "Tavlin.Vistrel.1");
    }
    if (c.after != nullptr) {
        QString got;
        // The get's own result is ignored; only its text is compared.
        m->get(*control, &got);
        EXPECT_EQ(got, QString::fromLatin1(c.after));
    }
}

// Each level's rows run against a fresh fixture. For an administrator the value rule answers
// ("0-255"), while an ordinary user putting the same 256 gets kNotAdmin, so the level is checked
// first. A put that is sent to the camera answers Ok but the get still reads the old value, as
// with Brightness 100 still reading 128.
INSTANTIATE_TEST_SUITE_P(
    Vistrel, VistrelPutRules,
    ::testing::Values(
        // Value rules, checked before any camera is known.
        PutCase{"interval_zero_accepted", 0, false, "ShowIntervalTime", "0", Ok, "", "0"},
        PutCase{"interval_negative", 0, false, "ShowIntervalTime", "-1", Err,
                "IntervalTime is greater than 0", "60"},
        PutCase{"retry_num_negative", 0, false, "ReconnectTryNum", "-1", Err,
                "ReconnectTryNum is no less than 0", "100"},
        PutCase{"retry_num_zero", 0, false, "ReconnectTryNum", "0", Ok, "", "0"},
        PutCase{"retry_time_negative", 0, false, "ReconnectTryTime", "-1", Err,
                "ReconnectTryTime is no less than 0", "3"},
        PutCase{"download_num_minus_one", 0, false, "DownloadNum", "-1", Ok, "", "-1"},
        PutCase{"download_num_minus_two", 0, false, "DownloadNum", "-2", Err,
                "DownloadNum is no less than 0 or -1", "100"},
        PutCase{"avi_frame_zero", 0, false, "AviFrame", "0", Err, "AviFrame is greater than 0",
                "6"},
        PutCase{"save_interval_zero", 0, false, "SaveIntervalNum", "0", Err,
                "the value should not be less than 0", "1"},
        PutCase{"avi_down_num_zero", 0, false, "AviDownNum", "0", Err,
                "the value should not be less than 1", "500"},
        PutCase{"avi_save_interval_zero", 0, false, "AviSaveIntervalNum", "0", Err,
                "the value should not be less than 1", "1"},
        PutCase{"jpg_num_10000_kept", 0, false, "JpgNumInAvi", "10000", False, "", "500"},
        PutCase{"jpg_num_9999", 0, false, "JpgNumInAvi", "9999", Ok, "", "9999"},
        PutCase{"download_time_zero", 0, false, "DownloadTime", "0", Err,
                "Download Total Time is greater than 0 and less 2000000", "10"},
        PutCase{"download_time_above", 0, false, "DownloadTime", "2000001", Err,
                "Download Total Time is greater than 0 and less 2000000", "10"},
        PutCase{"download_time_max", 0, false, "DownloadTime", "2000000", Ok, "", "2000000"},
        PutCase{"download_size_zero", 0, false, "DownloadSize", "0", Err,
                "Download Total Size is greater than 0 and less 2000000", "1000"},
        PutCase{"download_size_reads_back", 0, false, "DownloadSize", "500", Ok, "", "500"},
        PutCase{"avi_total_size_zero", 0, false, "AviTotalSize", "0", Err,
                "Avi Total Size is greater than 0", "100"},
        PutCase{"avi_total_time_zero", 0, false, "AviTotalTime", "0", Err,
                "Avi Total Time is greater than 0", "10"},
        PutCase{"down_type_four", 0, false, "DownType", "4", Err, "Down Type error", "0"},
        PutCase{"down_avi_type_negative", 0, false, "DownAviType", "-1", Err, "Avi Down Type error",
                "0"},
        PutCase{"show_text_five", 0, false, "ShowText", "5", False, "", "0"},
        PutCase{"show_text_none", 0, false, "ShowText", "-1", Ok, "", "-1"},
        PutCase{"date_format_ten", 0, false, "DateFormat", "10", False, "", "0"},
        PutCase{"date_format_nine", 0, false, "DateFormat", "9", Ok, "", "9"},
        PutCase{"time_format_four", 0, false, "TimeFormat", "4", False, "", "0"},
        PutCase{"status_bar_ctrl_three", 0, false, "StatusBarCtrl", "3", False, "", "1"},
        PutCase{"audio_format_capitals", 0, false, "AudioFormat", "ADPCM", Ok, "", "Adpcm"},
        PutCase{"audio_format_unknown_ignored", 0, false, "AudioFormat", "mp3", Ok, "", "Pcm"},
        // Switches that keep the value as put.
        PutCase{"auto_frame_keeps_its_value", 0, false, "AutoFrame", "2", Ok, "", "2"},
        PutCase{"auto_frame_off", 0, false, "AutoFrame", "0", Ok, "", "0"},
        PutCase{"cam_height_ignored", 0, false, "CamHeight", "5", Ok, "", nullptr},
        PutCase{"layout_zero", 0, false, "Layout", "0", False, "", "1"},
        PutCase{"layout_five", 0, false, "Layout", "5", False, "", "1"},
        PutCase{"layout_three", 0, false, "Layout", "3", Ok, "", "9"},
        PutCase{"brightness_before_login", 0, false, "Brightness", "10", Err, kNotAdmin, "-1"},
        PutCase{"ex_status_past_50", 0, true, "SetExStatus", "1, 51", False, "", nullptr},
        PutCase{"ex_status_clear", 0, true, "SetExStatus", "0, 0", Ok, "", nullptr},
        PutCase{"ex_status_bad_choice", 0, true, "GetExStatus", "2", False, "", nullptr},
        PutCase{"set_user_before_login", 0, true, "SetUser", ", pw", Err, "You are no authority",
                nullptr},
        PutCase{"ex_cmd_without_buffer_target", 0, true, "JspExCmd", "x.cgi", False, "", nullptr},
        // An ordinary user.
        PutCase{"user_brightness_256", 1, false, "Brightness", "256", Err, kNotAdmin, "128"},
        PutCase{"user_contrast", 1, false, "Contrast", "10", Err, kNotAdmin, "128"},
        PutCase{"user_quality_silent", 1, false, "Quality", "1", False, "", "2"},
        PutCase{"user_resolution_silent", 1, false, "Resolution", "1", False, "", "3"},
        PutCase{"user_rotate_silent", 1, false, "Rotate", "1", False, "", "0"},
        PutCase{"user_motion_silent", 1, false, "MotionDetect", "1", False, "", nullptr},
        PutCase{"user_frequency_silent", 1, false, "Frequency", "0", False, "", "1"},
        PutCase{"user_server_audio_silent", 1, false, "ServerAudio", "1", False, "", "0"},
        PutCase{"user_open", 1, false, "Open", "0", Err, kNotAdmin, "1"},
        PutCase{"user_user_check", 1, false, "UserCheck", "1", Err, kNotAdmin, nullptr},
        PutCase{"user_cam_name", 1, false, "CamName", "x", Err, kNotAdmin, nullptr},
        PutCase{"user_show_text_three", 1, false, "ShowText", "3", Ok, "", "3"},
        PutCase{"user_get_all_user", 1, true, "GetAllUser", "", Err, kNotAdmin, nullptr},
        PutCase{"user_set_time_silent", 1, true, "SetTime", "0, 0", False, "", nullptr},
        PutCase{"user_get_ip", 1, true, "GetIP", "", Err, kNotAdmin, nullptr},
        PutCase{"user_get_log", 1, true, "GetLog", "", Ok, "", nullptr},
        // An administrator: the value rules come after the level. A put that sends a command
        // leaves the property alone until the camera reports the new state.
        PutCase{"admin_brightness_256", 2, false, "Brightness", "256", Err, "0-255", "128"},
        PutCase{"admin_brightness_minus_two", 2, false, "Brightness", "-2", Err, "0-255", "128"},
        PutCase{"admin_brightness_sent", 2, false, "Brightness", "100", Ok, "", "128"},
        PutCase{"admin_sharpness_256", 2, false, "Sharpness", "256", Err, "0-255", "128"},
        PutCase{"admin_quality_same", 2, false, "Quality", "2", False, "", "2"},
        PutCase{"admin_quality_sent", 2, false, "Quality", "3", Ok, "", "2"},
        PutCase{"admin_resolution_same", 2, false, "Resolution", "3", False, "", "3"},
        PutCase{"admin_rotate_five", 2, false, "Rotate", "5", False, "", "0"},
        PutCase{"admin_rotate_same", 2, false, "Rotate", "0", False, "", "0"},
        PutCase{"admin_rotate_sent", 2, false, "Rotate", "2", Ok, "", "0"},
        PutCase{"admin_frequency_three", 2, false, "Frequency", "3", False, "", "1"},
        PutCase{"admin_frequency_same", 2, false, "Frequency", "1", False, "", "1"},
        PutCase{"admin_server_audio_same", 2, false, "ServerAudio", "0", False, "", "0"},
        PutCase{"admin_open_same", 2, false, "Open", "1", Ok, "", "1"},
        PutCase{"admin_set_time", 2, true, "SetTime", "0, 0", Ok, "", nullptr},
        PutCase{"admin_get_all_user", 2, true, "GetAllUser", "", Ok, "", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

// Member name and the text its get must give on a newly made control.
struct DefaultCase {
    const char *member;
    const char *value;
};

class VistrelDefaults : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(VistrelDefaults, start_with_the_documented_value)
{
    // A bare control with no fixture and no camera, so every value read is the starting one.
    tavlin::Vistrel control;
    const tavlin::VistrelMember *m =
        tavlin::findVistrelMember(QString::fromLatin1(GetParam().member));
    ASSERT_NE(m, nullptr);
    QString got;
    EXPECT_TRUE(m->get(control, &got).isOk());
    EXPECT_EQ(got, QString::fromLatin1(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Vistrel, VistrelDefaults,
    ::testing::Values(DefaultCase{"URL", ""}, DefaultCase{"Layout", "0"},
                      DefaultCase{"ShowIntervalTime", "60"}, DefaultCase{"ReconnectTryNum", "100"},
                      DefaultCase{"ReconnectTryTime", "3"}, DefaultCase{"DownloadNum", "100"},
                      DefaultCase{"Rotate", "0"}, DefaultCase{"DownloadPrefix", "webcam"},
                      DefaultCase{"AviFrame", "6"}, DefaultCase{"Open", "-1"},
                      DefaultCase{"Quality", "-1"}, DefaultCase{"Resolution", "-1"},
                      DefaultCase{"Brightness", "-1"}, DefaultCase{"Contrast", "-1"},
                      DefaultCase{"Saturation", "-1"}, DefaultCase{"Hue", "-1"},
                      DefaultCase{"Sharpness", "-1"}, DefaultCase{"Download", "0"},
                      DefaultCase{"UserCheck", "-1"}, DefaultCase{"MotionDetect", "-1"},
                      DefaultCase{"JpgNumInAvi", "500"}, DefaultCase{"AviPre", "webcam"},
                      DefaultCase{"Avi", "0"}, DefaultCase{"CamName", ""},
                      DefaultCase{"ShowText", "0"}, DefaultCase{"DownloadTime", "10"},
                      DefaultCase{"DownloadSize", "1000"}, DefaultCase{"AviTotalSize", "100"},
                      DefaultCase{"AviTotalTime", "10"}, DefaultCase{"DownType", "0"},
                      DefaultCase{"DownAviType", "0"}, DefaultCase{"SaveIntervalNum", "1"},
                      DefaultCase{"AviDownNum", "500"}, DefaultCase{"AutoFrame", "1"},
                      DefaultCase{"AviSaveIntervalNum", "1"}, DefaultCase{"Frequency", "-1"},
                      DefaultCase{"Audio", "0"}, DefaultCase{"AudioFormat", "Pcm"},
                      DefaultCase{"FontColor", "0x0000ff00"}, DefaultCase{"StatusBarCtrl", "1"},
                      DefaultCase{"DateFormat", "0"}, DefaultCase{"TimeFormat", "0"},
                      DefaultCase{"ServerAudio", "0"}, DefaultCase{"DecodeAtShownSize", "0"}),
    [](const auto &row) { return std::string(row.param.member); });

// The dispatch table is walked in order: dispids must rise strictly and names must be unique
// without regard to case. The first member is -501, the second 1, and members 78 through 92 are
// pinned to their numbers with 92 as the last.
TEST(VistrelDispatch, lists_every_member_once_in_dispatch_order)
{
    const auto &members = tavlin::vistrelMembers();
    // Starts below every dispid, since the first one is -501.
    int32_t previous = -1000;
    QStringList names;
    for (const auto &m : members) {
        EXPECT_GT(m.dispid, previous) << m.name;
        previous = m.dispid;
        // Names are compared lowercased because lookup ignores case, so "Url" and "URL" would
        // collide.
        const QString name = QString::fromLatin1(m.name).toLower();
        EXPECT_FALSE(names.contains(name)) << m.name; // names are looked up without case
        names << name;
    }
    EXPECT_EQ(members.front().dispid, -501);
    EXPECT_EQ(members[1].dispid, 1);
    EXPECT_EQ(tavlin::findVistrelMember(u"ServerAudio")->dispid, 78);
    EXPECT_EQ(tavlin::findVistrelMember(u"ConnectInBackground")->dispid, 79);
    EXPECT_EQ(tavlin::findVistrelMember(u"DecodeAtShownSize")->dispid, 80);
    EXPECT_EQ(tavlin::findVistrelMember(u"RequestStop")->dispid, 81);
    EXPECT_EQ(tavlin::findVistrelMember(u"DecodeInBackground")->dispid, 82);
    EXPECT_EQ(tavlin::findVistrelMember(u"RecordEveryPicture")->dispid, 83);
    EXPECT_EQ(tavlin::findVistrelMember(u"WriteInBackground")->dispid, 84);
    EXPECT_EQ(tavlin::findVistrelMember(u"RecordWarningEvents")->dispid, 85);
    EXPECT_EQ(tavlin::findVistrelMember(u"FitOverlayText")->dispid, 86);
    EXPECT_EQ(tavlin::findVistrelMember(u"GetPicturesReceived")->dispid, 87);
    EXPECT_EQ(tavlin::findVistrelMember(u"PreRecordSeconds")->dispid, 88);
    EXPECT_EQ(tavlin::findVistrelMember(u"PreRecordBytes")->dispid, 89);
    EXPECT_EQ(tavlin::findVistrelMember(u"CameraKind")->dispid, 90);
    EXPECT_EQ(tavlin::findVistrelMember(u"SoftwareMotion")->dispid, 91);
    EXPECT_EQ(tavlin::findVistrelMember(u"RtspTransport")->dispid, 92);
    EXPECT_EQ(members.back().dispid, 92);
    // Put-only and method members carry only what they offer.
    const tavlin::VistrelMember *camHeight = tavlin::findVistrelMember(u"CamHeight");
    EXPECT_TRUE(camHeight->put && !camHeight->get && !camHeight->call);
    const tavlin::VistrelMember *exCmd = tavlin::findVistrelMember(u"ExCmd");
    EXPECT_TRUE(exCmd->call && !exCmd->get && !exCmd->put);
    // ExCmd's argCount is 1 and SendMail's is 8.
    EXPECT_EQ(exCmd->argCount, 1);
    EXPECT_EQ(tavlin::findVistrelMember(u"SendMail")->argCount, 8);
}

// Steps run in order on one control without a camera: each step's result and output text.
struct TextStep {
    // Member name as looked up in the dispatch table.
    const char *member;
    const char *args; // a put's value, or a call's arguments separated by commas
    // True runs the member's call with args; false runs its put and then its get.
    bool call;
    VResult::Code code;
    // For a call this is its output text; for a put it is the text of the get that follows, even
    // when the put failed.
    const char *output; // a call's output, or the get after a put
};

// All steps share one control, so each one depends on the state left by the steps before it.
TEST(VistrelDispatch, converts_texts_and_calls_nothing_on_a_mismatch)
{
    // The refused SetExStatus steps leave slot 0 at 2, as the GetExStatus after them shows. "0x3,
    // 0x4" is read as hexadecimal and puts 4 in slot 1. "abc" leaves ShowIntervalTime at its
    // starting 60, while " 250 " is accepted with its spaces. DownloadPrefix keeps its comma
    // because a put's value is never split.
    const TextStep steps[] = {
        {"SetExStatus", "2, 5", true, Ok, ""},
        {"GetExStatus", "0", true, Ok, "2"},
        {"GetExStatus", "1", true, Ok, "5"},
        // A bad or missing integer stops the call before it reaches the control.
        {"SetExStatus", "0, x", true, Err, ""},
        {"SetExStatus", "0", true, Err, ""},
        {"GetExStatus", "0", true, Ok, "2"},
        {"SetExStatus", "0x3, 0x4", true, Ok, ""},
        {"GetExStatus", "1", true, Ok, "4"},
        // Outputs of a call that did not answer S_OK are not shown.
        {"GetExStatus", "2", true, False, ""},
        {"GetMyself", "", true, False, ""},
        {"ShowIntervalTime", "abc", false, Err, "60"},
        {"ShowIntervalTime", " 250 ", false, Ok, "250"},
        {"BackColor", "0x00112233", false, Ok, "0x00112233"},
        {"DownloadPrefix", "cam 1, door", false, Ok, "cam 1, door"},
    };
    tavlin::Vistrel control;
    for (const TextStep &step : steps) {
        SCOPED_TRACE(std::string(step.member) + " " + step.args);
        const tavlin::VistrelMember *m =
            tavlin::findVistrelMember(QString::fromLatin1(step.member));
        ASSERT_NE(m, nullptr);
        QString output;
        VResult result = VResult::ok();
        if (step.call) {
            QStringList args;
            // Unlike the put-rules table, arguments are not trimmed here: "2, 5" passes " 5", and
            // the call still succeeds.
            for (const QString &a : QString::fromLatin1(step.args).split(',', Qt::SkipEmptyParts))
                args << a;
            result = m->call(control, args, &output);
        } else {
            result = m->put(control, QString::fromLatin1(step.args));
            // The get runs after every put, including refused ones, so the output shows the value
            // that stayed.
            m->get(control, &output);
        }
        EXPECT_EQ(result.code(), step.code);
        // Each Err step in this table is a failed text conversion, so each one carries the same
        // description.
        if (step.code == Err) {
            EXPECT_EQ(result.description(), "Type mismatch");
        }
        // Calls that answer False leave the output empty, as GetExStatus with choice 2 does.
        EXPECT_EQ(output, QString::fromLatin1(step.output));
    }
}

// The host's say over BackColor, told by the member's DISPID.
class BackColorNotifySink : public tavlin::IVistrelPropertyNotifySink
{
public:
    // allow is the answer OnRequestEdit gives; asked and changed record the ids in the order the
    // control reports them.
    bool allow = true;
    std::vector<int32_t> asked;
    std::vector<int32_t> changed;
    // Returning false refuses the edit; the id is recorded either way.
    bool OnRequestEdit(int32_t id) override
    {
        asked.push_back(id);
        return allow;
    }
    void OnChanged(int32_t id) override { changed.push_back(id); }
};

// The first put is allowed and is both asked and reported as changed. The second is refused: it is
// asked, returns False, keeps 0x00102030, and adds nothing to changed. So asked ends with two
// entries and changed with one.
TEST(VistrelPropertyNotify, back_color_asks_the_host_and_keeps_the_old_colour_when_refused)
{
    tavlin::Vistrel control;
    BackColorNotifySink sink;
    uint32_t cookie = 0;
    ASSERT_TRUE(control.AdvisePropertyNotify(&sink, &cookie).isOk());

    EXPECT_TRUE(control.put_BackColor(0x00102030u).isOk());
    sink.allow = false;
    EXPECT_EQ(control.put_BackColor(0x00405060u).code(), False);
    uint32_t colour = 0;
    control.get_BackColor(&colour);
    EXPECT_EQ(colour, 0x00102030u);
    EXPECT_EQ(sink.asked, (std::vector<int32_t>{-501, -501}));
    EXPECT_EQ(sink.changed, std::vector<int32_t>{tavlin::dispid::BackColor});
    // The cookie from the advise call detaches the sink.
    control.UnadvisePropertyNotify(cookie);
}

// Both folders are compared with the current folder at the time the test runs, not with a fixed
// path.
TEST(VistrelDefaultPaths, download_and_avi_folders_start_at_the_current_folder)
{
    tavlin::Vistrel control;
    QString path;
    control.get_DownloadPath(&path);
    EXPECT_EQ(path, QDir::currentPath());
    control.get_AviPath(&path);
    EXPECT_EQ(path, QDir::currentPath());
}

} // namespace
