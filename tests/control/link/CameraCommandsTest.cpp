// SPDX-License-Identifier: MIT
#include "CameraCommands.h"
#include "CommandAnswers.h"
#include "CookieStore.h"
#include "EventLoopWait.h"
#include "StreamSession.h"

#include "SimCamera.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace tavlin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{

// Every answer the host was given, as "<event> <text>" in arrival order.
class RecordingCommandHost : public CommandHost
{
public:
    std::vector<std::string> events;
    // Holds the offset from the latest TimeAnswered call; it stays empty until then, and also when
    // the answer gave no offset.
    std::optional<int64_t> clockOffset;

    void UsersAnswered(int32_t origin, const std::string &text) override
    {
        // The origin number is joined straight onto the event name. The answer rows expect 1 from
        // GetAllUser, 2 from DelUser and 3 from SetUser.
        events.push_back("GetAllUser" + std::to_string(origin) + " " + text);
    }
    void MailAnswered(const std::string &text) override { events.push_back("GetMail " + text); }
    void PPPoEAnswered(const std::string &text) override { events.push_back("GetPPPoE " + text); }
    void ModemAnswered(const std::string &text) override { events.push_back("GetModem " + text); }
    void FtpAnswered(const std::string &text) override { events.push_back("GetFtp " + text); }
    void LogAnswered(const std::string &text) override { events.push_back("GetLog " + text); }
    void IpAnswered(const std::string &text) override { events.push_back("GetIP " + text); }
    void TimeAnswered(const std::string &text, std::optional<int64_t> offset) override
    {
        clockOffset = offset;
        events.push_back("GetTime " + text);
    }
    void CameraNameAnswered(const std::string &name) override
    {
        events.push_back("GetCamName " + name);
    }
    void CameraVersionAnswered(const std::string &version) override
    {
        events.push_back("CamVer " + version);
    }
    // A failed ExCmd arrives here as -1 and a successful one as the answer's byte count.
    void ExCmdAnswered(int32_t size) override { events.push_back("ExCmd " + std::to_string(size)); }
};

// The request target ("/path?query") of a request line "GET <target> HTTP/1.0".
std::string Target(const std::string &requestLine)
{
    // The target runs from just after the first space to the last space. For "GET /GetUser.cgi?x=1
    // HTTP/1.0" this gives "/GetUser.cgi?x=1".
    const size_t begin = requestLine.find(' ') + 1;
    return requestLine.substr(begin, requestLine.rfind(' ') - begin);
}

// A command set on its own client table, thread list and mailbox, against a simulated camera.
class CameraCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A simulator that fails to start stops the test before any command is built.
        ASSERT_TRUE(m_sim.start());
        m_mailbox = GuiMailbox::Create();
        // Each test gets its own client table and mailbox, so one test's busy clients or queued
        // answers never reach another.
        m_clients = std::make_shared<RequestClientTable>();
    }

    void TearDown() override
    {
        // The command set goes first, then the thread list is closed. Clients are aborted both
        // before StopAll and from its callback, so a thread blocked in a request is released while
        // StopAll waits. The mailbox closes last.
        m_commands.reset();
        m_threads.Close();
        m_clients->AbortAll();
        // The callback holds its own copy of the client table pointer.
        m_threads.StopAll(ThreadList::kWait, [clients = m_clients] { clients->AbortAll(); });
        m_mailbox->Close();
    }

    // `pathPrefix` goes between the camera's address and each command's path: the simulator
    // then answers the command's path from its canned answers instead of its own.
    CameraCommands &Commands(const std::string &pathPrefix = {}, CommandWaits waits = {})
    {
        CommandLink link;
        link.clients = m_clients;
        link.mailbox = m_mailbox;
        // The URL is built once, when Commands is called. With prefix "/cam", GetLog then asks for
        // "/cam/GetLog.cgi".
        link.baseUrl = [url = m_sim.adminUrl() + pathPrefix] { return url; };
        link.threads = &m_threads;
        // Calling Commands again destroys the previous command set and replaces it.
        m_commands = std::make_unique<CameraCommands>(m_host, std::move(link), waits);
        return *m_commands;
    }

    // The target of the first request the camera received for `path`.
    std::string Received(const std::string &path)
    {
        // On a 5 s timeout this returns a text no expected target can equal, so the comparison
        // fails with a readable message.
        if (!m_sim.waitForRequests(path, 1, 5000))
            return "(nothing received for " + path + ")";
        // The first record with this path is used, in the order the simulator keeps its records.
        for (const vxsim::RequestRecord &r : m_sim.requests()) {
            if (r.path == path)
                return Target(r.requestLine);
        }
        return "(no record)";
    }

    bool PumpForEvents(size_t count)
    {
        // Waits up to 5 s for at least `count` host events; more events than asked still pass.
        return testsupport::waitUntil([&] { return m_host.events.size() >= count; }, 5000);
    }

    vxsim::SimCamera m_sim;
    RecordingCommandHost m_host;
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::shared_ptr<RequestClientTable> m_clients;
    ThreadList m_threads;
    std::unique_ptr<CameraCommands> m_commands;
};

// ---- the request of every command, as the camera received it ------------------------------

struct UrlCase {
    const char *name;
    // Starts one command on the command set under test.
    std::function<void(CameraCommands &)> start;
    // The whole expected target, path and query, with the encoding the camera should see.
    std::string target;
};

class CommandUrlTest : public CameraCommandsTest, public testing::WithParamInterface<UrlCase>
{
};

TEST_P(CommandUrlTest, camera_receives_the_command_request)
{
    // No prefix, so the simulator answers each path itself rather than from canned answers.
    GetParam().start(Commands());
    const std::string &target = GetParam().target;
    // Only the part before '?' picks the request. For "/ChangeResolution.cgi?ResType=5" the test
    // waits on "/ChangeResolution.cgi" and then compares the full target. A target without '?'
    // such as "/" is used whole.
    EXPECT_EQ(Received(target.substr(0, target.find('?'))), target);
}

PPPoESettings Pppoe(bool check)
{
    // Only the last field varies. The SetPPPoE row passes true and ends in "&CheckFlag=CHECK". The
    // OpenPPPoE row passes false and still sends PassWord, but without CheckFlag.
    return {"ppp", "pw", true, "smtp", "a@b", "c@d", "mpw", check};
}

// The rows pin the mappings. Open(0) opens and every other value shown closes. Any nonzero flag
// sends true. Frequency 0, 1 and 2 send Outdoor, 50 and 60. Arguments encode '@' as %40, '/' as
// %2F and space as %20. ExCmd and JspExCmd keep '&' and '=' of their raw text, and ExCmd still
// encodes the space.
const UrlCase kUrlCases[] = {
    {"Open_closed_opens", [](CameraCommands &c) { c.Open(0); }, "/OpenCamera.cgi"},
    {"Open_open_closes", [](CameraCommands &c) { c.Open(1); }, "/CloseCamera.cgi"},
    {"Open_unknown_closes", [](CameraCommands &c) { c.Open(-1); }, "/CloseCamera.cgi"},
    {"Resolution", [](CameraCommands &c) { c.Resolution(5); }, "/ChangeResolution.cgi?ResType=5"},
    {"Quality", [](CameraCommands &c) { c.Quality(4); }, "/ChangeCompressRatio.cgi?Ratio=4"},
    {"Brightness", [](CameraCommands &c) { c.Brightness(200); },
     "/ChangeBrightness.cgi?Brightness=200"},
    {"Contrast", [](CameraCommands &c) { c.Contrast(0); }, "/ChangeContrast.cgi?Contrast=0"},
    {"Saturation", [](CameraCommands &c) { c.Saturation(255); },
     "/ChangeSaturation.cgi?Saturation=255"},
    {"Hue_negative", [](CameraCommands &c) { c.Hue(-1); }, "/ChangeHue.cgi?Hue=-1"},
    {"Sharpness", [](CameraCommands &c) { c.Sharpness(9); }, "/ChangeSharpness.cgi?Sharpness=9"},
    {"GetAllUser", [](CameraCommands &c) { c.GetAllUser(); }, "/GetUser.cgi"},
    {"SetUser", [](CameraCommands &c) { c.SetUser("bob", "pw1"); },
     "/SetUser.cgi?User=bob&Pass=pw1"},
    {"SetUser_encoded", [](CameraCommands &c) { c.SetUser("b b", "p&Pass=x#%?"); },
     "/SetUser.cgi?User=b%20b&Pass=p%26Pass%3Dx%23%25%3F"},
    {"DelUser", [](CameraCommands &c) { c.DelUser("bob"); }, "/DelUser.cgi?User=bob"},
    {"GetMail", [](CameraCommands &c) { c.GetMail(); }, "/GetMail.cgi"},
    {"SendMail_without_check",
     [](CameraCommands &c) {
         // The fifth argument goes last as Content, after AttachFile from the sixth. Without the
         // check flag, the password is left out.
         c.SendMail({"smtp", "a@b", "c@d", "Hi", "Body", "1", "mpw", false});
     },
     "/SendMail.cgi?MailServer=smtp&Sender=a%40b&Receiver=c%40d&Subject=Hi&AttachFile=1&Content="
     "Body"},
    {"SendMail_with_check",
     [](CameraCommands &c) {
         c.SendMail({"smtp", "a@b", "c@d", "Hi", "Body", "1", "mpw", true});
     },
     "/SendMail.cgi?MailServer=smtp&Sender=a%40b&Receiver=c%40d&Subject=Hi&AttachFile=1&Content="
     "Body"
     "&PassWord=mpw&CheckFlag=CHECK"},
    {"SetMail_with_check",
     [](CameraCommands &c) {
         // With the check flag, PassWord and CheckFlag come before Enable. Without it, both are
         // left out, as the next row shows.
         c.SetMail({"smtp", "a@b", "c@d", "mpw", true, true});
     },
     "/SetMail.cgi?MailServer=smtp&Sender=a%40b&Receiver=c%40d&PassWord=mpw&CheckFlag=CHECK&Enable="
     "true"},
    {"SetMail_without_check",
     [](CameraCommands &c) {
         c.SetMail({"smtp", "a@b", "c@d", "mpw", false, false});
     },
     "/SetMail.cgi?MailServer=smtp&Sender=a%40b&Receiver=c%40d&Enable=false"},
    {"SetPPPoE", [](CameraCommands &c) { c.SetPPPoE(Pppoe(true)); },
     "/PPPoE.cgi?Action=Set&User=ppp&Pass=pw&Mail=true&MailServer=smtp&Sender=a%40b&Receiver=c%40d"
     "&PassWord=mpw&CheckFlag=CHECK"},
    {"OpenPPPoE", [](CameraCommands &c) { c.OpenPPPoE(Pppoe(false)); },
     "/PPPoE.cgi?Action=Connect&User=ppp&Pass=pw&Mail=true&MailServer=smtp&Sender=a%40b"
     "&Receiver=c%40d&PassWord=mpw"},
    {"ClosePPPoE", [](CameraCommands &c) { c.ClosePPPoE(); }, "/PPPoE.cgi?Action=Disconnect"},
    {"GetPPPoE", [](CameraCommands &c) { c.GetPPPoE(); }, "/PPPoE.cgi?Action=GetSetting"},
    {"SetModem_cig_path",
     [](CameraCommands &c) {
         c.SetModem({"mu", "mp", "0123"});
     },
     "/Modem.cig?Action=Set&User=mu&Pass=mp&Phone=0123"},
    {"OpenModem_connects_through_pppoe",
     [](CameraCommands &c) {
         c.OpenModem({"mu", "mp", "0123"});
     },
     "/PPPoE.cgi?Action=Connect&User=mu&Pass=mp&Phone=0123"},
    {"CloseModem", [](CameraCommands &c) { c.CloseModem(); }, "/Modem.cgi?Action=Disconnect"},
    {"GetModem", [](CameraCommands &c) { c.GetModem(); }, "/Modem.cgi?Action=GetInfo"},
    {"SetFtp",
     [](CameraCommands &c) {
         // The upload path "/up" is encoded as %2F up.
         c.SetFtp({"ftp.x", "fu", "fp", "acc", "/up", true});
     },
     "/SetFtp.cgi?FtpServer=ftp.x&User=fu&Pass=fp&Account=acc&UploadPath=%2Fup&Enable=true"},
    {"GetFtp", [](CameraCommands &c) { c.GetFtp(); }, "/GetFtp.cgi"},
    {"GetLog", [](CameraCommands &c) { c.GetLog(); }, "/GetLog.cgi"},
    {"UserCheck_on", [](CameraCommands &c) { c.UserCheck(2); }, "/SetUserCheck.cgi?Check=true"},
    {"UserCheck_off", [](CameraCommands &c) { c.UserCheck(0); }, "/SetUserCheck.cgi?Check=false"},
    {"MotionDetect", [](CameraCommands &c) { c.MotionDetect(1); },
     "/SetMotionDetect.cgi?Enable=true"},
    {"SetTime", [](CameraCommands &c) { c.SetTime(1700000000, -60); },
     "/SetTime.cgi?Sec1970=1700000000&TimeZone=-60"},
    {"GetTime", [](CameraCommands &c) { c.GetTime(); }, "/GetTime.cgi"},
    {"SetIP_dhcp_keeps_fields",
     [](CameraCommands &c) {
         // With DHCP chosen, every address field is still sent. The empty fifth field still
         // appears as "DNS1=".
         c.SetIP({true, "10.0.0.9", "255.0.0.0", "10.0.0.1", "1.1.1.1", "", "x"});
     },
     "/SetIP.cgi?IPWay=dhcp&IP=10.0.0.9&Netmask=255.0.0.0&Gateway=10.0.0.1&DNS0=1.1.1.1&DNS1=&DNS2="
     "x"},
    {"SetIP_manual",
     [](CameraCommands &c) {
         c.SetIP({false, "a", "b", "c", "d", "e", "f"});
     },
     "/SetIP.cgi?IPWay=manually&IP=a&Netmask=b&Gateway=c&DNS0=d&DNS1=e&DNS2=f"},
    {"GetIP", [](CameraCommands &c) { c.GetIP(); }, "/GetIP.cgi"},
    {"CamName", [](CameraCommands &c) { c.CamName("Front door"); },
     "/SetIP.cgi?CameraName=Front%20door"},
    {"CamName_reads_the_name_back", [](CameraCommands &c) { c.CamName("Door"); }, "/GetName.cgi"},
    {"CameraNameQuery", [](CameraCommands &c) { c.CameraNameQuery(); }, "/GetName.cgi"},
    {"Frequency_outdoor", [](CameraCommands &c) { c.Frequency(0); },
     "/ChangeAECFrequency.cgi?Frequency=Outdoor"},
    {"Frequency_50", [](CameraCommands &c) { c.Frequency(1); },
     "/ChangeAECFrequency.cgi?Frequency=50"},
    {"Frequency_60", [](CameraCommands &c) { c.Frequency(2); },
     "/ChangeAECFrequency.cgi?Frequency=60"},
    {"ServerAudio", [](CameraCommands &c) { c.ServerAudio(1); }, "/SetAudio.cgi?Enable=true"},
    {"Rotate", [](CameraCommands &c) { c.Rotate(3); }, "/SetActiveXState.cgi?Rotate=3"},
    {"GetCamVersion", [](CameraCommands &c) { c.GetCamVersion(); }, "/GetVer.cgi?VName=Camera"},
    {"ExCmd_raw", [](CameraCommands &c) { c.ExCmd("Raw.cgi?a=1&b=x y"); }, "/Raw.cgi?a=1&b=x%20y"},
    {"ExCmd_empty_sends_root", [](CameraCommands &c) { c.ExCmd(""); }, "/"},
    {"JspExCmd_raw", [](CameraCommands &c) { c.JspExCmd("Page.jsp?n=1&m=2"); },
     "/Page.jsp?n=1&m=2"},
};

// Each row's name becomes the test's suffix, so the names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CommandUrlTest, testing::ValuesIn(kUrlCases),
                         [](const testing::TestParamInfo<UrlCase> &row) {
                             return std::string(row.param.name);
                         });

// ---- answers turned into host calls -------------------------------------------------------

struct AnswerCase {
    const char *name;
    // Relative to the "/cam" prefix; the test adds the prefix both when setting the answer and
    // when building commands.
    std::string path; // answered by the camera with `answer`
    std::string answer;
    std::function<void(CameraCommands &)> start;
    // The first host event expected, as RecordingCommandHost writes it.
    std::string event;
};

class CommandAnswerTest : public CameraCommandsTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(CommandAnswerTest, answer_reaches_the_host_as_its_event)
{
    // The canned answer sits under "/cam", and Commands("/cam") sends every request there. The
    // simulator then answers from this text and not from its own handlers.
    m_sim.setAnswer("/cam" + GetParam().path, GetParam().answer);
    CameraCommands &commands = Commands("/cam");
    // Presetting "Old" lets the row without a CameraName line show that the name is kept.
    commands.SetCameraName("Old");
    GetParam().start(commands);
    ASSERT_TRUE(PumpForEvents(1));
    // Only the first event is compared; later events do not affect the result.
    EXPECT_EQ(m_host.events.front(), GetParam().event);
}

// The log row is built with length 11, so the zero byte survives into the answer and the host sees
// only "line1\n". CameraName and CamVer rows expect just the value after " = ". A missing
// CameraName key keeps "Old".
const AnswerCase kAnswerCases[] = {
    {"GetAllUser", "/GetUser.cgi", "admin\nbob\n", [](CameraCommands &c) { c.GetAllUser(); },
     "GetAllUser1 admin\nbob\n"},
    {"DelUser", "/DelUser.cgi", "admin\n", [](CameraCommands &c) { c.DelUser("bob"); },
     "GetAllUser2 admin\n"},
    {"SetUser", "/SetUser.cgi", "admin\nbob\n", [](CameraCommands &c) { c.SetUser("bob", "x"); },
     "GetAllUser3 admin\nbob\n"},
    {"GetMail", "/GetMail.cgi", "MailServer = smtp\n", [](CameraCommands &c) { c.GetMail(); },
     "GetMail MailServer = smtp\n"},
    {"GetPPPoE", "/PPPoE.cgi", "User = ppp\n", [](CameraCommands &c) { c.GetPPPoE(); },
     "GetPPPoE User = ppp\n"},
    {"GetModem", "/Modem.cgi", "Phone = 1\n", [](CameraCommands &c) { c.GetModem(); },
     "GetModem Phone = 1\n"},
    {"GetFtp", "/GetFtp.cgi", "FtpServer = f\n", [](CameraCommands &c) { c.GetFtp(); },
     "GetFtp FtpServer = f\n"},
    {"GetLog_ends_at_zero_byte", "/GetLog.cgi", std::string("line1\n\0junk", 11),
     [](CameraCommands &c) { c.GetLog(); }, "GetLog line1\n"},
    {"GetIP", "/GetIP.cgi", "IP = 10.0.0.9\n", [](CameraCommands &c) { c.GetIP(); },
     "GetIP IP = 10.0.0.9\n"},
    {"GetTime", "/GetTime.cgi", "TimeZone = 0\nSec1970 = 5\n",
     [](CameraCommands &c) { c.GetTime(); }, "GetTime TimeZone = 0\nSec1970 = 5\n"},
    {"CameraName", "/GetName.cgi", "CameraName = Gate\n",
     [](CameraCommands &c) { c.CameraNameQuery(); }, "GetCamName Gate"},
    {"CameraName_missing_keeps_the_name", "/GetName.cgi", "Name = Gate\n",
     [](CameraCommands &c) { c.CameraNameQuery(); }, "GetCamName Old"},
    {"CamVer", "/GetVer.cgi", "CamVer = 507\nOther = 1\n",
     [](CameraCommands &c) { c.GetCamVersion(); }, "CamVer 507"},
};

// Names the generated tests after each row, as the URL suite does.
INSTANTIATE_TEST_SUITE_P(Queries, CommandAnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase> &row) {
                             return std::string(row.param.name);
                         });

// The expected offset is the camera's seconds, minus 3600, minus local now. At now = 1700000000
// that is 1000 - 3600 - 1700000000 = -1700002600. The 2 s tolerance covers the clock moving
// between the answer and the check.
TEST_F(CameraCommandsTest, clock_answer_sets_the_offset_from_the_zones)
{
    // A camera one hour east of us whose clock reads 1000: its time is 1000 + 3600 seconds.
    const int32_t west = LocalMinutesWestOfUtc();
    // The zone is written relative to the local zone, so the expected offset stays the same on any
    // machine.
    m_sim.setAnswer("/cam/GetTime.cgi",
                    "Sec1970 = 1000\nTimeZone = " + std::to_string(west + 60) + "\n");
    Commands("/cam").GetTime();
    ASSERT_TRUE(PumpForEvents(1));
    ASSERT_TRUE(m_host.clockOffset.has_value());
    EXPECT_NEAR(static_cast<double>(*m_host.clockOffset),
                static_cast<double>(1000 - 3600 - static_cast<int64_t>(std::time(nullptr))), 2.0);
}

// The answer carries no Sec1970 line. The host still gets the GetTime event, but no offset.
TEST_F(CameraCommandsTest, clock_answer_with_zero_time_keeps_the_offset)
{
    const int32_t west = LocalMinutesWestOfUtc();
    m_sim.setAnswer("/cam/GetTime.cgi", "TimeZone = " + std::to_string(west) + "\n");
    Commands("/cam").GetTime();
    ASSERT_TRUE(PumpForEvents(1));
    EXPECT_FALSE(m_host.clockOffset.has_value());
}

TEST_F(CameraCommandsTest, new_camera_name_is_read_back_and_reported)
{
    // No prefix, so the simulator handles both SetIP.cgi and the GetName.cgi read-back itself.
    CameraCommands &commands = Commands();
    commands.CamName("Front door");
    ASSERT_TRUE(PumpForEvents(1));
    // The name goes encoded and the camera decodes it, so the name read back is the one set.
    EXPECT_EQ(m_host.events.front(), "GetCamName Front door");
    // The command set keeps the read-back name; CameraName() returns it, not only the host event.
    EXPECT_EQ(commands.CameraName(), "Front door");
}

TEST_F(CameraCommandsTest, failed_query_is_silent)
{
    Commands("/cam").GetLog(); // no canned answer: 404
    ASSERT_TRUE(m_sim.waitForRequests("/cam/GetLog.cgi", 1, 5000));
    // The wait result is ignored. The command's thread gets up to 3 s to end before the host is
    // checked for silence.
    testsupport::waitUntil([&] { return m_threads.Size() == 0; }, 3000);
    EXPECT_TRUE(m_host.events.empty());
}

// ---- refusals, busy calls, threads --------------------------------------------------------

// A request may carry a password: it is dropped once the command's thread has built its URL.
TEST_F(CameraCommandsTest, the_prepared_request_is_dropped_once_sent)
{
    CameraCommands &commands = Commands();
    // The password is part of the query, so the held request contains it until the thread has sent
    // it.
    ASSERT_EQ(commands.SetUser("bob", "s3cret"), CommandStart::Started);
    ASSERT_TRUE(m_sim.waitForRequests("/SetUser.cgi", 1, 5000));
    // HoldsRequest must turn false after the request reached the simulator, within 5 s.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !commands.HoldsRequest(RequestClientIndex::SetUser); }, 5000));
}

// A bare '\n' or "\r\n" in any argument refuses the command before a thread starts or a request is
// sent. ExCmd and JspExCmd report this through `ok` being false rather than CommandStart::Refused.
TEST_F(CameraCommandsTest, line_break_in_an_argument_refuses_the_command)
{
    CameraCommands &commands = Commands();
    EXPECT_EQ(commands.SetUser("bob", "pw\r\nX-Injected: 1"), CommandStart::Refused);
    EXPECT_EQ(commands.SendMail({"s", "a", "b", "subj\n", "c", "", "", false}),
              CommandStart::Refused);
    EXPECT_EQ(commands.CamName("x\ny"), CommandStart::Refused);
    EXPECT_FALSE(commands.ExCmd("GetLog.cgi\r\nHost: elsewhere").ok);
    EXPECT_FALSE(commands.JspExCmd("a\nb").ok);
    // No thread was added for any refused command.
    EXPECT_EQ(m_threads.Size(), 0u);
    EXPECT_EQ(m_sim.requestCount(""), 0);
}

TEST_F(CameraCommandsTest, second_call_while_the_first_runs_has_no_effect)
{
    // The simulator holds the GetLog request open before sending headers, so the first command
    // stays busy.
    m_sim.setFaults({.stall = vxsim::StallPoint::BeforeHeaders, .stallPath = "/GetLog.cgi"});
    CameraCommands &commands = Commands();
    EXPECT_EQ(commands.GetLog(), CommandStart::Started);
    ASSERT_TRUE(m_sim.waitForRequests("/GetLog.cgi", 1, 5000));
    // The second call still reports Started; the busy client is found only inside its thread.
    EXPECT_EQ(commands.GetLog(), CommandStart::Started);
    // The second thread meets a busy client and ends without a request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_threads.Size() == 1; }, 3000));
    // Only the first call's request reached the camera, and the stalled command has posted
    // nothing.
    EXPECT_EQ(m_sim.requestCount("/GetLog.cgi"), 1);
    EXPECT_TRUE(m_host.events.empty());
}

// Three different commands run at once, each on its own client.
TEST_F(CameraCommandsTest, ended_command_threads_are_reaped)
{
    CameraCommands &commands = Commands();
    commands.GetAllUser();
    commands.Resolution(2);
    commands.GetTime();
    // GetTime is the last one started; once its request arrives, every thread must end within 5 s.
    ASSERT_TRUE(m_sim.waitForRequests("/GetTime.cgi", 1, 5000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return m_threads.Size() == 0; }, 5000));
    // No thread was given up on; each ended and was removed from the list.
    EXPECT_EQ(m_threads.AbandonedCount(), 0u);
}

TEST_F(CameraCommandsTest, commands_started_from_another_thread_reach_the_host)
{
    CameraCommands &commands = Commands();
    // The commands start off the test thread, and their answers still reach the host, as
    // PumpForEvents shows.
    std::thread worker([&] {
        commands.GetTime();
        commands.CameraNameQuery();
    });
    worker.join();
    ASSERT_TRUE(PumpForEvents(2));
    // Both threads must also leave the list after they answer.
    EXPECT_TRUE(testsupport::waitUntil([&] { return m_threads.Size() == 0; }, 5000));
}

// ---- the waiting pass-through commands ----------------------------------------------------

TEST_F(CameraCommandsTest, excmd_returns_the_answer_and_reports_its_length)
{
    // "RAW-ANSWER" is 10 bytes, which is the length the host is expected to get.
    m_sim.setAnswer("/cam/Raw.cgi", "RAW-ANSWER");
    CameraCommands &commands = Commands("/cam");
    // ExCmd waits for the answer and returns it directly, and it also posts the length to the
    // host.
    const CameraCommands::ExCmdResult result = commands.ExCmd("Raw.cgi?x=1");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(std::string(result.answer.begin(), result.answer.end()), "RAW-ANSWER");
    ASSERT_TRUE(PumpForEvents(1));
    EXPECT_EQ(m_host.events.front(), "ExCmd 10");
}

TEST_F(CameraCommandsTest, excmd_failure_reports_minus_one)
{
    CameraCommands &commands = Commands("/cam");
    // No canned answer exists for "/cam/Missing.cgi", so the call fails and the host gets -1.
    EXPECT_FALSE(commands.ExCmd("Missing.cgi").ok);
    ASSERT_TRUE(PumpForEvents(1));
    EXPECT_EQ(m_host.events.front(), "ExCmd -1");
}

TEST_F(CameraCommandsTest, hanging_excmd_ends_within_its_wait_and_stays_silent)
{
    m_sim.setFaults({.stall = vxsim::StallPoint::BeforeHeaders, .stallPath = "/Hang.cgi"});
    // Both pass-through waits are cut to 300 ms.
    CameraCommands &commands = Commands({}, {.exCmd = 300ms, .jspExCmd = 300ms});
    const auto start = Clock::now();
    EXPECT_FALSE(commands.ExCmd("Hang.cgi").ok);
    // The stalled request must not hold ExCmd much past its 300 ms wait.
    EXPECT_LT(Clock::now() - start, 2000ms);
    testsupport::runEventsFor(300);
    // Unlike the 404 case, a wait that ran out posts nothing, not even -1.
    EXPECT_TRUE(m_host.events.empty());
}

TEST_F(CameraCommandsTest, jspexcmd_time_out_keeps_the_previous_answer)
{
    // The length of 10 keeps the zero byte, so the answer is cut to "first".
    m_sim.setAnswer("/Page.jsp", std::string("first\0tail", 10));
    m_sim.setFaults({.stall = vxsim::StallPoint::BeforeHeaders, .stallPath = "/Hang.jsp"});
    CameraCommands &commands = Commands({}, {.exCmd = 300ms, .jspExCmd = 300ms});
    const CameraCommands::JspExCmdResult first = commands.JspExCmd("Page.jsp");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.answer, "first");
    const auto start = Clock::now();
    // This call must return after its 300 ms wait, not when the stalled request ends.
    const CameraCommands::JspExCmdResult late = commands.JspExCmd("Hang.jsp");
    EXPECT_LT(Clock::now() - start, 2000ms);
    EXPECT_FALSE(late.ok);
    // The timed-out call hands back the previous answer unchanged.
    EXPECT_EQ(late.answer, "first");
}

// ---- teardown with the control's own stream session ---------------------------------------

class NullSessionHost : public SessionHost
{
public:
    // Every callback is empty; the host only exists so that a StreamSession can be built.
    void ShowStatusText(int32_t, const std::string &) override {}
    void ShowFrame(const std::vector<uint8_t> &, const FrameStats &) override {}
    void UserLevelReported(int32_t, const std::string &) override {}
    void CameraVersionRead(const std::string &) override {}
    void CapabilityRead(const std::string &, const CapabilityInfo &) override {}
    void OpenStateReported(int32_t, bool) override {}
    void UserCheckReported(int32_t) override {}
    void ResolutionChanged(int32_t) override {}
    void QualityChanged(int32_t) override {}
    void ImageTuningChanged(int32_t, int32_t) override {}
    void MotionDetectSettingChanged(int32_t) override {}
    void MotionDetected() override {}
    void ServerAudioReported(bool, int32_t) override {}
    void RotationChanged(int32_t) override {}
    void FrequencyChanged(int32_t) override {}
    void ExStatusChanged(const std::string &) override {}
    void ConnectionReset() override {}
    void WorkerPutShowText(int32_t) override {}
    void WorkerStartGetTime() override {}
    void WorkerStartCameraNameQuery() override {}
};

// Here the commands share the session's link, set up by CommandLink::FromSession, rather than a
// table built by the test.
TEST(CameraCommandsTeardown, session_teardown_while_a_command_hangs_ends_within_its_bound)
{
    vxsim::SimCamera sim;
    ASSERT_TRUE(sim.start());
    // GetLog stalls before headers, so one command thread is still waiting when teardown starts.
    sim.setFaults({.stall = vxsim::StallPoint::BeforeHeaders, .stallPath = "/GetLog.cgi"});
    QTemporaryDir dir;
    NullSessionHost sessionHost;
    RecordingCommandHost commandHost;
    auto session = std::make_unique<StreamSession>(
        sessionHost, std::make_shared<CookieStore>(dir.filePath("cookies.ini").toStdString()));
    // SetUrl returns 0 when the URL is accepted.
    ASSERT_EQ(session->SetUrl(sim.adminUrl()), 0);
    auto commands =
        std::make_unique<CameraCommands>(commandHost, CommandLink::FromSession(*session));
    commands->GetLog();
    // A second command runs alongside the stalled one, so teardown has more than one thread to
    // end.
    commands->CamName("Door");
    ASSERT_TRUE(sim.waitForRequests("/GetLog.cgi", 1, 5000));

    const auto start = Clock::now();
    // The session shuts down before the command set is destroyed. Both steps together must finish
    // within 2 s and leave no thread running or abandoned.
    session->Shutdown();
    commands.reset();
    EXPECT_LT(Clock::now() - start, 2000ms);
    EXPECT_EQ(session->Threads().AbandonedCount(), 0u);
    EXPECT_EQ(session->Threads().Size(), 0u);
    session.reset();
    EXPECT_TRUE(commandHost.events.empty()); // the mailbox closed before any answer was run
}

} // namespace
