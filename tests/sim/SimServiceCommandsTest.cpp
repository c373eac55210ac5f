// SPDX-License-Identifier: MIT
// The camera's stateful command CGIs: accounts, network services and the log.
#include "CameraLog.h"
#include "RawClient.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

// Provides a started camera whose default administrator is admin/admin and one ordinary user,
// guest/guest1. send signs in as the administrator and asGuest as the guest.
class SimServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraConfig config;
        config.users = {{"guest", "guest1"}};
        camera = std::make_unique<SimCamera>(config);
        // ASSERT in SetUp stops the test before any request goes to a camera that is not
        // listening.
        ASSERT_TRUE(camera->start());
    }
    Answer send(const std::string &target)
    {
        return fetch(camera->port(), target, "admin", "admin");
    }
    Answer asGuest(const std::string &target)
    {
        return fetch(camera->port(), target, "guest", "guest1");
    }
    int signInStatus(const std::string &user, const std::string &password)
    {
        // The status query serves only as a sign-in check here: 200 for a known account and
        // password, 401 otherwise.
        return fetch(camera->port(), "/GetStatus.cgi", user, password).status;
    }

    std::unique_ptr<SimCamera> camera;
};

// Setting commands sent in order, then the query that must answer what they set. The values
// carry the escapes the control applies, so each row also checks that values are decoded.
struct RoundTripCase {
    const char *name;
    // Sent in this order; each must answer 200 before the query is made.
    std::vector<std::string> sets;
    std::string query;
    // The whole query body, compared byte for byte; passwords appear in it only as "set" or
    // "unset".
    std::string expected;
};

// Each row of kRoundTrips runs both tests below on a fresh camera from SimServices::SetUp.
class SimServiceRoundTrip : public SimServices, public ::testing::WithParamInterface<RoundTripCase>
{
};

// %40, %20, %26 and %25 decode to @, space, & and %, so Receiver=a%20b%26c reads back as "a b&c".
// Without CheckFlag=CHECK, mail authentication reads false, and the second mail row also loses its
// stored password. A PPPoE connect carrying Phone fills the modem settings, and modem settings
// themselves go to /Modem.cig.
const RoundTripCase kRoundTrips[] = {
    {"mail",
     {"/SetMail.cgi?MailServer=smtp.example&Sender=cam%40example&Receiver=a%20b%26c"
      "&PassWord=mail%25pw&CheckFlag=CHECK&Enable=true"},
     "/GetMail.cgi",
     "MailServer = smtp.example\nSender = cam@example\nReceiver = a b&c\nPassword = set\n"
     "Authentication = true\nEnable = true\n"},
    {"mail_without_authentication_keeps_no_password",
     {"/SetMail.cgi?MailServer=m&Sender=s&Receiver=r&PassWord=pw&CheckFlag=CHECK&Enable=true",
      "/SetMail.cgi?MailServer=m&Sender=s&Receiver=r&Enable=false"},
     "/GetMail.cgi",
     "MailServer = m\nSender = s\nReceiver = r\nPassword = unset\nAuthentication = false\n"
     "Enable = false\n"},
    {"pppoe_set",
     {"/PPPoE.cgi?Action=Set&User=dsl%3Fuser&Pass=ppp%23pw&Mail=true&MailServer=m"
      "&Sender=s&Receiver=r&PassWord=mailpw"},
     "/PPPoE.cgi?Action=GetSetting",
     "User = dsl?user\nPassword = set\nMail = true\nMailServer = m\nSender = s\nReceiver = r\n"
     "MailPassword = set\nMailAuthentication = false\nState = Disconnected\n"},
    {"pppoe_connect_stores_and_connects",
     {"/PPPoE.cgi?Action=Connect&User=u&Pass=p&Mail=false&MailServer=&Sender=&Receiver="
      "&PassWord=&CheckFlag=CHECK"},
     "/PPPoE.cgi?Action=GetSetting",
     "User = u\nPassword = set\nMail = false\nMailServer = \nSender = \nReceiver = \n"
     "MailPassword = unset\nMailAuthentication = true\nState = Connected\n"},
    {"pppoe_disconnect",
     {"/PPPoE.cgi?Action=Connect&User=u&Pass=p", "/PPPoE.cgi?Action=Disconnect"},
     "/PPPoE.cgi?Action=GetSetting",
     "User = u\nPassword = set\nMail = false\nMailServer = \nSender = \nReceiver = \n"
     "MailPassword = unset\nMailAuthentication = false\nState = Disconnected\n"},
    {"modem_set",
     {"/Modem.cig?Action=Set&User=dial&Pass=modem%20pw&Phone=%2B49%20123"},
     "/Modem.cgi?Action=GetInfo",
     "User = dial\nPassword = set\nPhone = +49 123\nState = Disconnected\n"},
    {"modem_dials_through_the_pppoe_connect",
     {"/PPPoE.cgi?Action=Connect&User=dial&Pass=pw&Phone=555"},
     "/Modem.cgi?Action=GetInfo",
     "User = dial\nPassword = set\nPhone = 555\nState = Connected\n"},
    {"modem_hang_up",
     {"/PPPoE.cgi?Action=Connect&User=dial&Pass=pw&Phone=555", "/Modem.cgi?Action=Disconnect"},
     "/Modem.cgi?Action=GetInfo",
     "User = dial\nPassword = set\nPhone = 555\nState = Disconnected\n"},
    {"ftp",
     {"/SetFtp.cgi?FtpServer=ftp.example&User=up&Pass=ftp%26pw&Account=acc"
      "&UploadPath=%2Fpics%20new&Enable=true"},
     "/GetFtp.cgi",
     "FtpServer = ftp.example\nUser = up\nPassword = set\nAccount = acc\n"
     "UploadPath = /pics new\nEnable = true\n"},
    {"ip",
     {"/SetIP.cgi?IPWay=dhcp&IP=10.0.0.9&Netmask=255.255.255.0&Gateway=10.0.0.1&DNS0=10.0.0.2"
      "&DNS1=&DNS2="},
     "/GetIP.cgi",
     "IPWay = dhcp\nIP = 10.0.0.9\nNetmask = 255.255.255.0\nGateway = 10.0.0.1\n"
     "DNS0 = 10.0.0.2\nDNS1 = \nDNS2 = \n"},
};

} // namespace

TEST_P(SimServiceRoundTrip, query_answers_what_was_set)
{
    // ASSERT stops at the first refused set and names its target, so the query is never compared
    // after a partial setup.
    for (const std::string &target : GetParam().sets)
        ASSERT_EQ(send(target).status, 200) << target;
    const Answer answer = send(GetParam().query);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, GetParam().expected);
}

TEST_P(SimServiceRoundTrip, ordinary_user_changes_nothing)
{
    // The administrator's answer before the guest's attempts is the reference that the later query
    // must match.
    const std::string before = send(GetParam().query).body;
    const int counterA = camera->state().counterA;
    for (const std::string &target : GetParam().sets)
        EXPECT_EQ(asGuest(target).status, 401) << target;
    EXPECT_EQ(asGuest(GetParam().query).status, 401);
    EXPECT_EQ(send(GetParam().query).body, before);
    // counterA counts setting changes, as the next test shows, so an unchanged value means no
    // refused request slipped in a change.
    EXPECT_EQ(camera->state().counterA, counterA);
}

// Each instance is named after the row's name field, so that field must be a valid test name of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SimServiceRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(SimServices, setting_change_is_counted_in_the_status_block)
{
    const int counterA = camera->state().counterA;
    ASSERT_EQ(send("/SetFtp.cgi?FtpServer=f&Enable=true").status, 200);
    EXPECT_EQ(camera->state().counterA, counterA + 1);
    // Sending the same values again leaves counterA at counterA + 1, so it counts changes and not
    // requests.
    ASSERT_EQ(send("/SetFtp.cgi?FtpServer=f&Enable=true").status, 200);
    EXPECT_EQ(camera->state().counterA, counterA + 1);
}

TEST_F(SimServices, no_answer_carries_a_password)
{
    // Each set carries its own password from Secret1 to Secret8, so a leak in any answer is caught
    // by the single search for "Secret" below.
    const char *const kSets[] = {
        "/SetMail.cgi?MailServer=m&Sender=s&Receiver=r&PassWord=Secret1&CheckFlag=CHECK"
        "&Enable=true",
        "/PPPoE.cgi?Action=Connect&User=u&Pass=Secret2&Mail=true&PassWord=Secret3",
        "/Modem.cig?Action=Set&User=u&Pass=Secret4&Phone=1",
        "/PPPoE.cgi?Action=Connect&User=u&Pass=Secret5&Phone=1",
        "/SetFtp.cgi?FtpServer=f&User=u&Pass=Secret6&Enable=true",
        "/SendMail.cgi?MailServer=m&Sender=s&Receiver=r&Subject=hi&AttachFile=&Content=c"
        "&PassWord=Secret7&CheckFlag=CHECK",
        "/SetUser.cgi?User=bob&Pass=Secret8",
    };
    std::string answers;
    for (const char *target : kSets) {
        const Answer answer = send(target);
        ASSERT_EQ(answer.status, 200) << target;
        answers += answer.body;
    }
    // bob, added with Secret8, changes his own password to Secret9 while signed in as himself, and
    // that answer is checked too.
    answers += fetch(camera->port(), "/SetUser.cgi?User=bob&Pass=Secret9", "bob", "Secret8").body;
    // The settings, the account list and the log are read after every change, so none of them may
    // repeat a password.
    for (const char *query :
         {"/GetMail.cgi", "/PPPoE.cgi?Action=GetSetting", "/Modem.cgi?Action=GetInfo",
          "/GetFtp.cgi", "/GetUser.cgi", "/GetLog.cgi", "/GetIP.cgi"})
        answers += send(query).body;
    EXPECT_EQ(answers.find("Secret"), std::string::npos) << answers;
    // The guest's configured password must not appear either.
    EXPECT_EQ(answers.find("guest1"), std::string::npos);
}

// ---- accounts -----------------------------------------------------------------------------

TEST_F(SimServices, new_account_signs_in_until_it_is_deleted)
{
    // The name and password contain a space and an ampersand. The set sends them encoded as %20
    // and %26, while sign-in uses them decoded.
    EXPECT_EQ(signInStatus("night shift", "p w&1"), 401);
    const Answer set = send("/SetUser.cgi?User=night%20shift&Pass=p%20w%261");
    EXPECT_EQ(set.status, 200);
    // SetUser answers with the whole account list: the administrator first, then users in the
    // order they were added.
    EXPECT_EQ(set.body, "Administrator = admin\nUser = guest\nUser = night shift\n");
    EXPECT_EQ(send("/GetUser.cgi").body, set.body);
    EXPECT_EQ(signInStatus("night shift", "p w&1"), 200);
    // A new account is an ordinary user.
    EXPECT_EQ(fetch(camera->port(), "/CloseCamera.cgi", "night shift", "p w&1").status, 401);

    const Answer deleted = send("/DelUser.cgi?User=night%20shift");
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, "Administrator = admin\nUser = guest\n");
    // After deletion, the same credentials are refused again.
    EXPECT_EQ(signInStatus("night shift", "p w&1"), 401);
}

TEST_F(SimServices, administrator_changes_a_password_and_the_old_one_stops_working)
{
    EXPECT_EQ(send("/SetUser.cgi?User=guest&Pass=fresh").status, 200);
    EXPECT_EQ(signInStatus("guest", "guest1"), 401);
    EXPECT_EQ(signInStatus("guest", "fresh"), 200);
}

TEST_F(SimServices, administrator_account_stays_as_configured)
{
    // Deleting or changing the administrator's account is refused with 403, and its password keeps
    // working unchanged.
    EXPECT_EQ(send("/DelUser.cgi?User=admin").status, 403);
    EXPECT_EQ(send("/SetUser.cgi?User=admin&Pass=other").status, 403);
    EXPECT_EQ(signInStatus("admin", "admin"), 200);
    EXPECT_EQ(signInStatus("admin", "other"), 401);
}

TEST_F(SimServices, ordinary_user_changes_only_his_own_password)
{
    // A guest may not add accounts, change another account or list accounts, so each attempt gives
    // 401. The list seen by the administrator stays as configured.
    EXPECT_EQ(asGuest("/SetUser.cgi?User=intruder&Pass=x").status, 401);
    EXPECT_EQ(asGuest("/SetUser.cgi?User=admin&Pass=x").status, 401);
    EXPECT_EQ(asGuest("/DelUser.cgi?User=guest").status, 401);
    EXPECT_EQ(asGuest("/GetUser.cgi").status, 401);
    EXPECT_EQ(send("/GetUser.cgi").body, "Administrator = admin\nUser = guest\n");

    const Answer own = asGuest("/SetUser.cgi?User=guest&Pass=mine");
    EXPECT_EQ(own.status, 200);
    // He is answered his own account only: the other names are not his to see.
    EXPECT_EQ(own.body, "User = guest\n");
    EXPECT_EQ(signInStatus("guest", "mine"), 200);
    // The old password stops working once his own change is made.
    EXPECT_EQ(signInStatus("guest", "guest1"), 401);
}

TEST_F(SimServices, account_table_is_bounded)
{
    // added counts the ordinary accounts, starting at 1 for the configured guest, and each
    // accepted u<added> raises it. ASSERT_LE ends the loop at 100 if no limit is ever reached.
    int added = 1; // the guest
    while (send("/SetUser.cgi?User=u" + std::to_string(added) + "&Pass=p").status == 200)
        ASSERT_LE(++added, 100);
    // The loop ends with added at 16: u1 to u15 were accepted, so the table holds the guest plus
    // 15 accounts and u16 is the first name refused.
    EXPECT_EQ(added, 16);
    // A full table answers 409 to a new name.
    EXPECT_EQ(send("/SetUser.cgi?User=u" + std::to_string(added) + "&Pass=p").status, 409);
    // Changing an existing account still works when the table is full.
    EXPECT_EQ(send("/SetUser.cgi?User=u1&Pass=q").status, 200);
}

// ---- refused requests ---------------------------------------------------------------------

namespace
{

struct ServiceRefusedCase {
    const char *name;
    const char *target;
    int status;
    const char *query; // answers the same before and after
};

class SimServiceRefused : public SimServices,
                          public ::testing::WithParamInterface<ServiceRefusedCase>
{
};

} // namespace

// Compares the query and counterA before and after the bad request, so a refusal that still stored
// part of its values fails here.
TEST_P(SimServiceRefused, bad_request_is_refused_and_changes_nothing)
{
    const std::string before = send(GetParam().query).body;
    const int counterA = camera->state().counterA;
    EXPECT_EQ(send(GetParam().target).status, GetParam().status);
    EXPECT_EQ(send(GetParam().query).body, before);
    EXPECT_EQ(camera->state().counterA, counterA);
}

// A line break (%0A or %0D%0A) would add a line such as "User = x" to an answer, so it is refused
// with 400. So are a colon in a user name, an Enable other than true or false, the octet 256, the
// address way auto and the PPPoE action Dial. Modem settings sent to /Modem.cgi are refused, and
// deleting an unknown user gives 404.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimServiceRefused,
    ::testing::Values(
        ServiceRefusedCase{"user_without_password", "/SetUser.cgi?User=bob&Pass=", 400,
                           "/GetUser.cgi"},
        ServiceRefusedCase{"user_name_with_colon", "/SetUser.cgi?User=a%3Ab&Pass=p", 400,
                           "/GetUser.cgi"},
        ServiceRefusedCase{"user_name_with_line_break", "/SetUser.cgi?User=a%0AUser%20=%20x&Pass=p",
                           400, "/GetUser.cgi"},
        ServiceRefusedCase{"delete_unknown_user", "/DelUser.cgi?User=nobody", 404, "/GetUser.cgi"},
        ServiceRefusedCase{"value_with_line_break", "/SetFtp.cgi?FtpServer=a%0D%0APassword%20=%20x",
                           400, "/GetFtp.cgi"},
        ServiceRefusedCase{"flag_not_true_or_false", "/SetMail.cgi?MailServer=m&Enable=yes", 400,
                           "/GetMail.cgi"},
        ServiceRefusedCase{"address_not_dotted", "/SetIP.cgi?IPWay=manually&IP=10.0.0.256", 400,
                           "/GetIP.cgi"},
        ServiceRefusedCase{"unknown_address_way", "/SetIP.cgi?IPWay=auto&IP=10.0.0.1", 400,
                           "/GetIP.cgi"},
        ServiceRefusedCase{"unknown_pppoe_action", "/PPPoE.cgi?Action=Dial", 400,
                           "/PPPoE.cgi?Action=GetSetting"},
        ServiceRefusedCase{"modem_settings_only_at_their_own_path", "/Modem.cgi?Action=Set&User=u",
                           400, "/Modem.cgi?Action=GetInfo"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the log ------------------------------------------------------------------------------

TEST_F(SimServices, log_lists_what_happened_newest_last)
{
    // Six actions by two accounts, each expected to add one log line naming the account that did
    // it.
    ASSERT_EQ(send("/SetMail.cgi?MailServer=m&Enable=false").status, 200);
    ASSERT_EQ(send("/SetUser.cgi?User=bob&Pass=pw").status, 200);
    ASSERT_EQ(send("/PPPoE.cgi?Action=Connect&User=u&Pass=p").status, 200);
    // An ordinary user may send mail, and the entry shows the decoded receiver and subject.
    ASSERT_EQ(asGuest("/SendMail.cgi?MailServer=m&Sender=s&Receiver=ops%40example&Subject=door"
                      "%20open&AttachFile=&Content=c")
                  .status,
              200);
    // A picture setting is logged under its command name.
    ASSERT_EQ(send("/ChangeBrightness.cgi?Brightness=7").status, 200);
    ASSERT_EQ(send("/DelUser.cgi?User=bob").status, 200);

    const std::string log = send("/GetLog.cgi").body;
    // The guest reads the same log, so ordinary users may read it.
    EXPECT_EQ(asGuest("/GetLog.cgi").body, log); // ordinary users read it too
    const char *const kExpected[] = {
        " admin set mail\n",         " admin added user bob\n",
        " admin connected PPPoE\n",  " guest sent mail to ops@example: door open\n",
        " admin ChangeBrightness\n", " admin deleted user bob\n",
    };
    size_t pos = 0;
    // Each entry is searched from where the previous one was found, so the entries must appear in
    // this order, oldest first.
    for (const char *entry : kExpected) {
        const size_t found = log.find(entry, pos);
        ASSERT_NE(found, std::string::npos) << entry << " in\n" << log;
        pos = found;
    }
    // The body starts with its first entry line.
    EXPECT_EQ(log.rfind("Entry = ", 0), 0u);
}

TEST_F(SimServices, log_keeps_only_the_latest_entries)
{
    // Five more changes than the log holds, followed by one FTP change, so the oldest entries must
    // have been dropped.
    const int changes = static_cast<int>(CameraLog::kMaxEntries) + 5;
    for (int i = 0; i < changes; ++i)
        ASSERT_EQ(send("/ChangeHue.cgi?Hue=" + std::to_string(i)).status, 200);
    ASSERT_EQ(send("/SetFtp.cgi?FtpServer=last").status, 200);

    const std::string log = send("/GetLog.cgi").body;
    size_t lines = 0;
    // Each entry is one line, so counting line feeds counts entries.
    for (const char c : log)
        lines += c == '\n';
    EXPECT_EQ(lines, CameraLog::kMaxEntries);
    // The search starts 20 characters before the end, so " admin set FTP" must be the last entry.
    EXPECT_NE(log.find(" admin set FTP\n", log.size() - 20), std::string::npos) << log;
}
