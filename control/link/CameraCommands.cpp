// SPDX-License-Identifier: MIT
#include "CameraCommands.h"

#include "CameraAnswer.h"
#include "CommandAnswers.h"
#include "CommandCore.h"
#include "CommandParam.h"
#include "HttpResult.h"
#include "SessionCore.h"
#include "StreamSession.h"

#include <ctime>
#include <optional>

namespace tavlin
{

namespace
{

namespace K = CommandKinds;

// A command's CGI path and query, built from literal parts and argument values.
class Query
{
public:
    // `start` is the CGI path up to the first value, for example "/GetUser.cgi" or
    // "/SetUser.cgi?User=".
    explicit Query(std::string_view start) : m_text(start) {}

    Query &Text(std::string_view literal)
    {
        m_text += literal;
        return *this;
    }
    // Each value goes through EncodeCommandParam. If one is refused, the whole query is marked
    // refused, but the chain keeps building so callers can go on chaining; Done then gives an
    // empty optional.
    Query &Value(std::string_view value)
    {
        if (const std::optional<std::string> encoded = EncodeCommandParam(value))
            m_text += *encoded;
        else
            m_refused = true;
        return *this;
    }
    // int64_t, so a negative time-zone offset prints with its sign.
    Query &Decimal(int64_t value)
    {
        m_text += std::to_string(value);
        return *this;
    }
    Query &Flag(bool on)
    {
        m_text += on ? "true" : "false";
        return *this;
    }
    // Empty when a value was refused.
    std::optional<std::string> Done() const
    {
        // Only Value can set m_refused, so a query built from Text, Decimal and Flag alone never
        // comes back empty.
        return m_refused ? std::nullopt : std::optional<std::string>(m_text);
    }

private:
    std::string m_text;
    bool m_refused = false;
};

// SetPPPoE and OpenPPPoE differ only in their action.
Query PPPoEQuery(std::string_view action, const PPPoESettings &s)
{
    // The fields go in a fixed order, and the mail flag is always sent as a literal true or false.
    // CheckFlag is added only when `check` is set.
    Query q("/PPPoE.cgi?Action=");
    q.Text(action).Text("&User=").Value(s.user).Text("&Pass=").Value(s.password);
    q.Text(s.enableMail ? "&Mail=true" : "&Mail=false");
    q.Text("&MailServer=").Value(s.mailServer).Text("&Sender=").Value(s.sender);
    q.Text("&Receiver=").Value(s.receiver).Text("&PassWord=").Value(s.mailPassword);
    if (s.check)
        q.Text("&CheckFlag=CHECK");
    return q;
}

} // namespace

// Shared by RunDirect's caller, its worker thread and the task the worker posts. Through shared
// ownership it outlives a caller that stopped waiting. `result` stays -1 until the worker stores
// its answer.
struct CameraCommands::DirectCall {
    std::mutex mutex;
    int32_t result = -1;
    std::vector<uint8_t> body;
    // Set on the window thread when the caller stopped waiting; read there too.
    bool abandoned = false;
};

CommandLink CommandLink::FromSession(StreamSession &session)
{
    const std::shared_ptr<SessionCore> core = session.SharedCore();
    CommandLink link;
    // Aliasing shared_ptr: it points at the client table but co-owns the whole SessionCore, so the
    // table lives as long as any command still holds it.
    link.clients = std::shared_ptr<RequestClientTable>(core, &core->clients);
    link.mailbox = core->mailbox;
    // The base URL is read each time the function is called, not copied now; the lambda keeps the
    // core alive for that.
    link.baseUrl = [core] { return core->baseUrl.Get(); };
    link.threads = &session.Threads();
    return link;
}

// Moves the link's parts into a CommandCore of its own. Attach gives the core this object as its
// owner, which posted tasks look up through Owner().
CameraCommands::CameraCommands(CommandHost &host, CommandLink link, CommandWaits waits)
    : m_host(host), m_waits(waits), m_core(std::make_shared<CommandCore>())
{
    m_core->clients = std::move(link.clients);
    m_core->mailbox = std::move(link.mailbox);
    m_core->baseUrl = std::move(link.baseUrl);
    m_core->Attach(link.threads, this);
}

// Teardown order: close and detach the core, close the direct-call list so nothing new starts,
// then wait for every running direct call. The stop callback aborts the two pass-through clients
// so a request blocked on the network can end.
CameraCommands::~CameraCommands()
{
    m_core->Close();
    m_core->Detach();
    m_direct.Close();
    m_direct.StopAll(ThreadList::kWait, [core = m_core] {
        core->clients->At(RequestClientIndex::ExCmd).Abort();
        core->clients->At(RequestClientIndex::JspExCmd).Abort();
    });
}

// Turns the core's bool into Started or NotStarted; Refused only comes from StartBuilt.
CommandStart CameraCommands::StartCommand(const CommandKind &kind, std::string request)
{
    return m_core->Start(kind, std::move(request)) ? CommandStart::Started
                                                   : CommandStart::NotStarted;
}

namespace
{
// Starts a command whose query may have been refused.
template <typename Start>
CommandStart StartBuilt(const std::optional<std::string> &request, Start &&start)
{
    // A refused query never reaches `start`; the command gives Refused and nothing is sent.
    return request ? start(*request) : CommandStart::Refused;
}
} // namespace

// The number is appended in decimal with no encoding; for example, Resolution(3) sends
// "/ChangeResolution.cgi?ResType=3".
#define VALUE_COMMAND(Name, kind, prefix)                                                          \
    CommandStart CameraCommands::Name(int32_t value)                                               \
    {                                                                                              \
        return StartCommand(kind, prefix + std::to_string(value));                                 \
    }
VALUE_COMMAND(Resolution, K::kResolution, std::string("/ChangeResolution.cgi?ResType="))
VALUE_COMMAND(Quality, K::kQuality, std::string("/ChangeCompressRatio.cgi?Ratio="))
VALUE_COMMAND(Brightness, K::kBrightness, std::string("/ChangeBrightness.cgi?Brightness="))
VALUE_COMMAND(Contrast, K::kContrast, std::string("/ChangeContrast.cgi?Contrast="))
VALUE_COMMAND(Saturation, K::kSaturation, std::string("/ChangeSaturation.cgi?Saturation="))
VALUE_COMMAND(Hue, K::kHue, std::string("/ChangeHue.cgi?Hue="))
VALUE_COMMAND(Sharpness, K::kSharpness, std::string("/ChangeSharpness.cgi?Sharpness="))
VALUE_COMMAND(Rotate, K::kRotate, std::string("/SetActiveXState.cgi?Rotate="))
#undef VALUE_COMMAND

CommandStart CameraCommands::Open(int32_t storedOpenState)
{
    // Anything but a known closed camera is closed: the state may not be known yet.
    return StartCommand(K::kOpen, storedOpenState != 0 ? "/CloseCamera.cgi" : "/OpenCamera.cgi");
}

CommandStart CameraCommands::UserCheck(int32_t value)
{
    // Dereferencing Done() is sound here because the query holds only Text and Flag parts, which
    // are never refused.
    return StartCommand(K::kUserCheck, *Query("/SetUserCheck.cgi?Check=").Flag(value != 0).Done());
}

CommandStart CameraCommands::MotionDetect(int32_t value)
{
    return StartCommand(K::kMotionDetect,
                        *Query("/SetMotionDetect.cgi?Enable=").Flag(value != 0).Done());
}

CommandStart CameraCommands::Frequency(int32_t value)
{
    // 1 gives "50", 2 gives "60", and every other value, including 0, gives "Outdoor".
    const char *text = value == 1 ? "50" : value == 2 ? "60" : "Outdoor";
    return StartCommand(K::kFrequency, std::string("/ChangeAECFrequency.cgi?Frequency=") + text);
}

CommandStart CameraCommands::ServerAudio(int32_t value)
{
    return StartCommand(K::kServerAudio, *Query("/SetAudio.cgi?Enable=").Flag(value != 0).Done());
}

CommandStart CameraCommands::SetTime(int32_t secondsSince1970, int32_t timeZoneMinutesWest)
{
    // Numbers only, so Done() is never empty: SetTime(1000, -60) sends
    // "/SetTime.cgi?Sec1970=1000&TimeZone=-60".
    return StartCommand(K::kSetTime, *Query("/SetTime.cgi?Sec1970=")
                                          .Decimal(secondsSince1970)
                                          .Text("&TimeZone=")
                                          .Decimal(timeZoneMinutesWest)
                                          .Done());
}

CommandStart CameraCommands::GetAllUser()
{
    return StartCommand(K::kGetAllUser, "/GetUser.cgi");
}

CommandStart CameraCommands::SetUser(const std::string &user, const std::string &password)
{
    // If the user or the password is refused by the encoder, the command returns Refused and
    // nothing starts.
    const auto request =
        Query("/SetUser.cgi?User=").Value(user).Text("&Pass=").Value(password).Done();
    return StartBuilt(request,
                      [this](const std::string &r) { return StartCommand(K::kSetUser, r); });
}

CommandStart CameraCommands::DelUser(const std::string &user)
{
    const auto request = Query("/DelUser.cgi?User=").Value(user).Done();
    return StartBuilt(request,
                      [this](const std::string &r) { return StartCommand(K::kDelUser, r); });
}

CommandStart CameraCommands::GetMail()
{
    return StartCommand(K::kGetMail, "/GetMail.cgi");
}

CommandStart CameraCommands::SendMail(const MailMessage &m)
{
    Query q("/SendMail.cgi?MailServer=");
    q.Value(m.server).Text("&Sender=").Value(m.sender).Text("&Receiver=").Value(m.receiver);
    q.Text("&Subject=").Value(m.subject).Text("&AttachFile=").Value(m.attachFile);
    q.Text("&Content=").Value(m.content);
    // The password and the check flag are sent only when `check` is set.
    if (m.check)
        q.Text("&PassWord=").Value(m.password).Text("&CheckFlag=CHECK");
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kSendMail, r); });
}

CommandStart CameraCommands::SetMail(const MailSettings &m)
{
    Query q("/SetMail.cgi?MailServer=");
    q.Value(m.server).Text("&Sender=").Value(m.sender).Text("&Receiver=").Value(m.receiver);
    if (m.check)
        q.Text("&PassWord=").Value(m.password).Text("&CheckFlag=CHECK");
    // Enable comes after the optional password part.
    q.Text(m.enable ? "&Enable=true" : "&Enable=false");
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kSetMail, r); });
}

CommandStart CameraCommands::SetPPPoE(const PPPoESettings &settings)
{
    return StartBuilt(PPPoEQuery("Set", settings).Done(),
                      [this](const std::string &r) { return StartCommand(K::kSetPPPoE, r); });
}

CommandStart CameraCommands::OpenPPPoE(const PPPoESettings &settings)
{
    return StartBuilt(PPPoEQuery("Connect", settings).Done(),
                      [this](const std::string &r) { return StartCommand(K::kOpenPPPoE, r); });
}

CommandStart CameraCommands::ClosePPPoE()
{
    // Fixed requests carry no user text, so they go straight to StartCommand.
    return StartCommand(K::kClosePPPoE, "/PPPoE.cgi?Action=Disconnect");
}

CommandStart CameraCommands::GetPPPoE()
{
    return StartCommand(K::kGetPPPoE, "/PPPoE.cgi?Action=GetSetting");
}

CommandStart CameraCommands::SetModem(const ModemSettings &s)
{
    // "/Modem.cig" is the path the cameras answer to for this one command.
    Query q("/Modem.cig?Action=Set&User=");
    q.Value(s.user).Text("&Pass=").Value(s.password).Text("&Phone=").Value(s.phoneNumber);
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kSetModem, r); });
}

CommandStart CameraCommands::OpenModem(const ModemSettings &s)
{
    // Dialling goes through the PPPoE connect CGI, with the phone number added.
    Query q("/PPPoE.cgi?Action=Connect&User=");
    // Same fields as SetModem, sent to the PPPoE connect CGI.
    q.Value(s.user).Text("&Pass=").Value(s.password).Text("&Phone=").Value(s.phoneNumber);
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kOpenModem, r); });
}

CommandStart CameraCommands::CloseModem()
{
    return StartCommand(K::kCloseModem, "/Modem.cgi?Action=Disconnect");
}

CommandStart CameraCommands::GetModem()
{
    return StartCommand(K::kGetModem, "/Modem.cgi?Action=GetInfo");
}

CommandStart CameraCommands::SetFtp(const FtpSettings &s)
{
    Query q("/SetFtp.cgi?FtpServer=");
    q.Value(s.server).Text("&User=").Value(s.user).Text("&Pass=").Value(s.password);
    q.Text("&Account=").Value(s.account).Text("&UploadPath=").Value(s.uploadPath);
    q.Text(s.enable ? "&Enable=true" : "&Enable=false");
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kSetFtp, r); });
}

CommandStart CameraCommands::GetFtp()
{
    return StartCommand(K::kGetFtp, "/GetFtp.cgi");
}

CommandStart CameraCommands::GetLog()
{
    return StartCommand(K::kGetLog, "/GetLog.cgi");
}

CommandStart CameraCommands::SetIP(const IpSettings &s)
{
    Query q("/SetIP.cgi?IPWay=");
    // The address fields are sent even when DHCP is chosen.
    q.Text(s.dhcp ? "dhcp" : "manually").Text("&IP=").Value(s.ip);
    q.Text("&Netmask=").Value(s.netmask).Text("&Gateway=").Value(s.gateway);
    q.Text("&DNS0=").Value(s.dns0).Text("&DNS1=").Value(s.dns1).Text("&DNS2=").Value(s.dns2);
    return StartBuilt(q.Done(),
                      [this](const std::string &r) { return StartCommand(K::kSetIP, r); });
}

CommandStart CameraCommands::GetIP()
{
    return StartCommand(K::kGetIP, "/GetIP.cgi");
}

CommandStart CameraCommands::GetCamVersion()
{
    return StartCommand(K::kGetCamVersion, "/GetVer.cgi?VName=Camera");
}

CommandStart CameraCommands::CamName(const std::string &name)
{
    // Sends only the camera name to the SetIP CGI.
    const auto request = Query("/SetIP.cgi?CameraName=").Value(name).Done();
    return StartBuilt(request,
                      [this](const std::string &r) { return StartCommand(K::kCamName, r); });
}

CommandStart CameraCommands::GetTime()
{
    return StartCommand(K::kGetTime, "/GetTime.cgi");
}

CommandStart CameraCommands::CameraNameQuery()
{
    return StartCommand(K::kCameraNameQuery, "/GetName.cgi");
}

bool CameraCommands::HoldsRequest(RequestClientIndex client) const
{
    // True while a request stored for that client has not been taken yet; RunDirect's worker takes
    // its slot before it sends the request.
    return !m_core->paramSlots.at(static_cast<size_t>(client)).Empty();
}

void CameraCommands::OnAnswer(const CommandKind &kind)
{
    // One answer buffer for each answer kind, indexed by kind.answer.
    std::string text = m_core->answers.at(static_cast<size_t>(kind.answer)).Get();
    // Cuts at the first zero byte. find gives npos when there is none, and the min then keeps the
    // full size: "abc", 0, 0 becomes "abc".
    text.resize(std::min(text.size(), text.find('\0')));
    switch (kind.answer) {
    case CommandAnswer::Users:
        m_host.UsersAnswered(kind.origin, text);
        break;
    case CommandAnswer::Mail:
        m_host.MailAnswered(text);
        break;
    case CommandAnswer::PPPoE:
        m_host.PPPoEAnswered(text);
        break;
    case CommandAnswer::Modem:
        m_host.ModemAnswered(text);
        break;
    case CommandAnswer::Ftp:
        m_host.FtpAnswered(text);
        break;
    case CommandAnswer::Log:
        m_host.LogAnswered(text);
        break;
    case CommandAnswer::Ip:
        m_host.IpAnswered(text);
        break;
    case CommandAnswer::Time:
        // The offset is worked out from the answer, the local zone's minutes west of UTC, and the
        // current time in seconds.
        m_host.TimeAnswered(text, ClockOffsetFromAnswer(text, LocalMinutesWestOfUtc(),
                                                        static_cast<int64_t>(std::time(nullptr))));
        break;
    case CommandAnswer::CameraName:
        // An answer without a name keeps the last known name, and the host is told the kept one.
        if (std::optional<std::string> name = CameraNameFromAnswer(text))
            m_cameraName = std::move(*name);
        m_host.CameraNameAnswered(m_cameraName);
        break;
    case CommandAnswer::Version:
        m_host.CameraVersionAnswered(CameraVersionFromAnswer(text));
        break;
    case CommandAnswer::None:
    case CommandAnswer::Count:
        break;
    }
}

std::shared_ptr<CameraCommands::DirectCall>
CameraCommands::RunDirect(const CommandKind &kind, const std::string &request,
                          std::chrono::milliseconds wait)
{
    const size_t slot = static_cast<size_t>(kind.client);
    // The request goes into the client's slot and the worker takes it out, so the captured lambda
    // never holds the request text.
    m_core->paramSlots.at(slot).Set(request);
    auto call = std::make_shared<DirectCall>();
    const ThreadList::ThreadId id = m_direct.Start([core = m_core, kind, call, slot] {
        std::vector<uint8_t> body;
        std::string taken = core->paramSlots.at(slot).Take();
        const int32_t result = core->Request(kind, taken, body);
        // The worker's copy of the request is wiped as soon as the request is done.
        WipeString(taken);
        {
            // Locked because the caller reads result and body after WaitFor, possibly while the
            // worker is still finishing.
            std::lock_guard lock(call->mutex);
            call->result = result;
            call->body = std::move(body);
        }
        // Only ExCmd tells the host; a JspExCmd answer is read by the waiting caller alone.
        if (kind.client != RequestClientIndex::ExCmd)
            return;
        // Runs on the window thread through the mailbox. It skips when the owner is gone or the
        // caller stopped waiting, and otherwise reports the body size on success or -1.
        core->mailbox->Post([core, call] {
            CameraCommands *owner = core->Owner();
            if (owner == nullptr || call->abandoned)
                return;
            std::lock_guard lock(call->mutex);
            owner->m_host.ExCmdAnswered(call->result == Ok ? static_cast<int32_t>(call->body.size())
                                                           : -1);
        });
    });
    // Id 0: the thread did not start, so the caller gets no answer.
    if (id == 0)
        return nullptr;
    // On time-out, the call is marked abandoned so the posted task stays silent, and the client is
    // aborted to cut its request short; Reap with zero wait does not block on the thread.
    if (!m_direct.WaitFor(id, wait)) {
        // Not killed: aborted, and left to end on its own with what it co-owns.
        call->abandoned = true;
        m_core->clients->At(kind.client).Abort();
        m_direct.Reap(id, std::chrono::milliseconds(0));
        return nullptr;
    }
    // The thread has ended, so reaping with the default wait does not hold the caller long.
    m_direct.Reap(id);
    return call;
}

CameraCommands::ExCmdResult CameraCommands::ExCmd(const std::string &request)
{
    // The caller's text must pass IsRawRequestAllowed; it is then sent with a leading slash, so
    // "GetVer.cgi" goes out as "/GetVer.cgi".
    if (!IsRawRequestAllowed(request))
        return {};
    const std::shared_ptr<DirectCall> call = RunDirect(K::kExCmd, "/" + request, m_waits.exCmd);
    if (call == nullptr)
        return {};
    std::lock_guard lock(call->mutex);
    if (call->result != Ok)
        return {};
    // The body is kept as the last ExCmd answer; every failure returns an empty result and leaves
    // it as it was.
    m_exAnswer = call->body;
    return {true, m_exAnswer};
}

CameraCommands::JspExCmdResult CameraCommands::JspExCmd(const std::string &request)
{
    // Each failure returns false together with the previous JspExCmd answer, unchanged.
    if (!IsRawRequestAllowed(request))
        return {false, m_jspAnswer};
    const std::shared_ptr<DirectCall> call =
        RunDirect(K::kJspExCmd, "/" + request, m_waits.jspExCmd);
    if (call == nullptr)
        return {false, m_jspAnswer};
    std::lock_guard lock(call->mutex);
    if (call->result != Ok)
        return {false, m_jspAnswer};
    // Only the text up to the first zero byte is kept as the answer.
    m_jspAnswer = AnswerText(call->body);
    return {true, m_jspAnswer};
}

} // namespace tavlin
