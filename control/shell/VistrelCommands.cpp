// SPDX-License-Identifier: MIT
// The camera commands of the Vistrel control: the properties and methods that start them, and
// the answers that come back as events.
#include "Vistrel.h"

namespace tavlin
{

namespace
{

const QString kNotAdmin = QStringLiteral("You are not an administrator");
const QString kNotForThisCamera =
    QStringLiteral("This camera does not take the commands of its control's own camera family");

// A text argument with a line break never reaches the camera: the put is refused.
VResult StartResult(CommandStart start)
{
    // Maps a command's start to the put's result. Refused gives sFalse and any other start gives
    // ok, so ok means only that the command was started; the camera's answer comes later through
    // the CommandHost methods at the end of this file.
    return start == CommandStart::Refused ? VResult::sFalse() : VResult::ok();
}

std::string Text(const QString &text)
{
    // Every text argument goes through here before it reaches CameraCommands; QString::toStdString
    // yields UTF-8 bytes.
    return text.toStdString();
}

PPPoESettings Pppoe(const QString &user, const QString &password, int32_t enableMail,
                    const QString &mailServer, const QString &sender, const QString &receiver,
                    const QString &mailPass, int32_t checkFlag)
{
    // Shared by SetPPPoE and OpenPPPoE. The two int flags become bools by comparison with zero, so
    // any nonzero value (1, 2 or -1) means on. The fields follow the parameter order.
    return {Text(user),   Text(password), enableMail != 0, Text(mailServer),
            Text(sender), Text(receiver), Text(mailPass),  checkFlag != 0};
}

} // namespace

void Vistrel::CreateCommands()
{
    // The commands get this control as their CommandHost, so their answers come back to the
    // *Answered methods below. m_session is dereferenced, so it must exist before this is called.
    m_commands = std::make_unique<CameraCommands>(*this, CommandLink::FromSession(*m_session));
}

bool Vistrel::CameraCommandsApply() const
{
    // Only the kDesignCamera URL kind counts. Every public command entry below checks this first,
    // so any other kind gets NotForThisCamera before any user-level check.
    return m_session->UrlKind() == StreamSession::kDesignCamera;
}

VResult Vistrel::NotForThisCamera()
{
    // The refusal goes to the status bar's Misc pane and also back to the caller as the error
    // text.
    ShowStatusText(StatusPanes::Misc, kNotForThisCamera.toStdString());
    return VResult::error(kNotForThisCamera);
}

// Checks in order: the RTSP kind is refused whatever the user level; otherwise only level 2
// passes, and any other level gets kNotAdmin.
VResult Vistrel::AdminOrError() const
{
    // The camera commands speak this control's own camera family's protocol, which an RTSP
    // camera does not.
    if (m_state.cameraKind == 2)
        return VResult::error(QStringLiteral("An RTSP camera does not take this command"));
    return IsAdmin() ? VResult::ok() : VResult::error(kNotAdmin);
}

template <typename Start> VResult Vistrel::AdminCommand(Start &&start)
{
    const VResult allowed = AdminOrError();
    // The start callable runs only when the check passes, so a refused call sends nothing to the
    // camera. The refusal's error is returned unchanged.
    return allowed.isOk() ? StartResult(start()) : allowed;
}

// ---- property puts --------------------------------------------------------------------

VResult Vistrel::put_Rotate(int32_t mode)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Unlike AdminCommand, a non-administrator gets sFalse rather than an error. The same goes for
    // a mode outside 0..4 and for the current mode, so putting the present value starts nothing.
    // m_state.rotate is not written here.
    if (!IsAdmin() || mode < 0 || mode > 4 || mode == m_state.rotate)
        return VResult::sFalse();
    return StartResult(m_commands->Rotate(mode));
}

VResult Vistrel::put_Open(int32_t state)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    const VResult allowed = AdminOrError();
    // When the caller is allowed but state equals the current open value, this returns ok (the
    // allowed result) and starts no command.
    if (!allowed.isOk() || state == m_state.open)
        return allowed;
    return StartResult(m_commands->Open(m_state.open));
}

VResult Vistrel::put_Quality(int32_t index)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // No range check here: any index other than the current quality goes to the command, which may
    // refuse it.
    if (!IsAdmin() || index == m_state.quality)
        return VResult::sFalse();
    return StartResult(m_commands->Quality(index));
}

VResult Vistrel::put_Resolution(int32_t index)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    if (!IsAdmin() || index == m_state.resolution)
        return VResult::sFalse();
    return StartResult(m_commands->Resolution(index));
}

VResult Vistrel::PutImageValue(ImageValue which, int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    const VResult allowed = AdminOrError();
    if (!allowed.isOk())
        return allowed;
    // Values from -1 through 255 pass. For example, 256 or -2 returns this error before the
    // unchanged-value check is made.
    if (value < -1 || value > 255)
        return VResult::error(QStringLiteral("0-255"));
    // The image array is indexed by ImageValue's numbers, Sharpness 0 through Brightness 4, so
    // that order must match VistrelState's array. An unchanged value returns ok here, not sFalse
    // as in put_Rotate.
    if (value == m_state.image.at(static_cast<size_t>(which)))
        return VResult::ok();
    switch (which) {
    case Sharpness:
        return StartResult(m_commands->Sharpness(value));
    case Hue:
        return StartResult(m_commands->Hue(value));
    case Saturation:
        return StartResult(m_commands->Saturation(value));
    case Contrast:
        return StartResult(m_commands->Contrast(value));
    case Brightness:
        return StartResult(m_commands->Brightness(value));
    }
    // Reached only for a `which` value outside the five enumerators.
    return VResult::ok();
}

VResult Vistrel::put_Brightness(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Each of the five image puts only forwards its ImageValue; PutImageValue does the
    // administrator and range checks.
    return PutImageValue(Brightness, value);
}

VResult Vistrel::put_Contrast(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return PutImageValue(Contrast, value);
}

VResult Vistrel::put_Saturation(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return PutImageValue(Saturation, value);
}

VResult Vistrel::put_Hue(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return PutImageValue(Hue, value);
}

VResult Vistrel::put_Sharpness(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return PutImageValue(Sharpness, value);
}

VResult Vistrel::put_UserCheck(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // A non-administrator gets the kNotAdmin error through AdminCommand. The value itself is not
    // checked here.
    return AdminCommand([&] { return m_commands->UserCheck(value); });
}

VResult Vistrel::put_MotionDetect(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // A non-administrator gets sFalse, not an error, and the value goes to the command unchecked.
    return IsAdmin() ? StartResult(m_commands->MotionDetect(value)) : VResult::sFalse();
}

VResult Vistrel::put_CamName(const QString &name)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->CamName(Text(name)); });
}

VResult Vistrel::put_Frequency(int32_t value)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Only 0, 1 or 2 is accepted, and never the current frequency.
    if (!IsAdmin() || value < 0 || value > 2 || value == m_state.frequency)
        return VResult::sFalse();
    return StartResult(m_commands->Frequency(value));
}

VResult Vistrel::put_ServerAudio(int32_t on)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Only 0 or 1 is accepted, and not the value the state already holds.
    if (!IsAdmin() || (on != 0 && on != 1) || on == m_state.serverAudio)
        return VResult::sFalse();
    return StartResult(m_commands->ServerAudio(on));
}

// ---- methods --------------------------------------------------------------------------

VResult Vistrel::GetAllUser()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // The answer arrives later as the GetAllUser event, through UsersAnswered.
    return AdminCommand([&] { return m_commands->GetAllUser(); });
}

VResult Vistrel::SetUser(const QString &user, const QString &password)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Before the camera has said who is logged in (level 0) nobody's name is known, so an
    // unknown caller cannot pass as the logged-in user by giving an empty name.
    if (!IsAdmin() && !(UserLevel() == 1 && Text(user) == m_session->LoginAnswer()))
        return VResult::error(QStringLiteral("You are no authority"));
    return StartResult(m_commands->SetUser(Text(user), Text(password)));
}

VResult Vistrel::DelUser(const QString &user)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->DelUser(Text(user)); });
}

VResult Vistrel::GetMail()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->GetMail(); });
}

VResult Vistrel::SendMail(const QString &mailServer, const QString &sender, const QString &receiver,
                          const QString &subject, const QString &content, const QString &attachFile,
                          const QString &password, int32_t check)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // No user-level check: the mail is started at any level, level 0 included.
    return StartResult(
        m_commands->SendMail({Text(mailServer), Text(sender), Text(receiver), Text(subject),
                              Text(content), Text(attachFile), Text(password), check != 0}));
}

VResult Vistrel::SetMail(const QString &mailServer, const QString &sender, const QString &receiver,
                         const QString &password, int32_t checkFlag, int32_t enable)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        // The two trailing flags become bools. checkFlag comes before enable here, which is the
        // reverse of the parameter order of neither; both are compared with zero.
        return m_commands->SetMail({Text(mailServer), Text(sender), Text(receiver), Text(password),
                                    checkFlag != 0, enable != 0});
    });
}

VResult Vistrel::SetPPPoE(const QString &user, const QString &password, int32_t enableMail,
                          const QString &mailServer, const QString &sender, const QString &receiver,
                          const QString &mailPass, int32_t checkFlag)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        return m_commands->SetPPPoE(
            Pppoe(user, password, enableMail, mailServer, sender, receiver, mailPass, checkFlag));
    });
}

VResult Vistrel::OpenPPPoE(const QString &user, const QString &password, int32_t enableMail,
                           const QString &mailServer, const QString &sender,
                           const QString &receiver, const QString &mailPass, int32_t checkFlag)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        return m_commands->OpenPPPoE(
            Pppoe(user, password, enableMail, mailServer, sender, receiver, mailPass, checkFlag));
    });
}

VResult Vistrel::ClosePPPoE()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->ClosePPPoE(); });
}

VResult Vistrel::GetPPPoE()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->GetPPPoE(); });
}

VResult Vistrel::SetModem(const QString &user, const QString &password, const QString &phoneNumber)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        return m_commands->SetModem({Text(user), Text(password), Text(phoneNumber)});
    });
}

VResult Vistrel::OpenModem(const QString &user, const QString &password, const QString &phoneNumber)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        return m_commands->OpenModem({Text(user), Text(password), Text(phoneNumber)});
    });
}

VResult Vistrel::CloseModem()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->CloseModem(); });
}

VResult Vistrel::GetModem()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->GetModem(); });
}

VResult Vistrel::SetFtp(const QString &server, const QString &user, const QString &password,
                        const QString &account, const QString &uploadPath, int32_t enable)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        return m_commands->SetFtp({Text(server), Text(user), Text(password), Text(account),
                                   Text(uploadPath), enable != 0});
    });
}

VResult Vistrel::GetFtp()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->GetFtp(); });
}

VResult Vistrel::GetLog()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Starts without any user-level check; the log text returns as the GetLog event.
    return StartResult(m_commands->GetLog());
}

VResult Vistrel::SetTime(int32_t timeOffset, int32_t timeZone)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // A non-administrator gets sFalse, and the command is not started.
    return IsAdmin() ? StartResult(m_commands->SetTime(timeOffset, timeZone)) : VResult::sFalse();
}

VResult Vistrel::GetTime()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Open to any user level. The answer comes through TimeAnswered, which may also set the
    // display's clock offset.
    return StartResult(m_commands->GetTime());
}

VResult Vistrel::SetIP(int32_t dhcp, const QString &ip, const QString &netmask,
                       const QString &gateway, const QString &dns0, const QString &dns1,
                       const QString &dns2)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] {
        // dhcp becomes a bool by comparison with zero; the addresses are passed as text without
        // checks here.
        return m_commands->SetIP({dhcp != 0, Text(ip), Text(netmask), Text(gateway), Text(dns0),
                                  Text(dns1), Text(dns2)});
    });
}

VResult Vistrel::GetIP()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    return AdminCommand([&] { return m_commands->GetIP(); });
}

VResult Vistrel::GetCamVersion()
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // Open to any user level; the answer comes back through CameraVersionAnswered.
    return StartResult(m_commands->GetCamVersion());
}

VResult Vistrel::ExCmd(const QString &request, QByteArray *reqBuf, int32_t *bufSize)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    // bufSize is set to -1 before anything else, so every failure after this point leaves it at
    // -1.
    if (bufSize != nullptr)
        *bufSize = -1;
    // Without a buffer for the answer, nothing is sent to the camera.
    if (reqBuf == nullptr)
        return VResult::sFalse();
    // Unlike the other commands, this call returns the camera's answer directly in its result
    // rather than through an event.
    const CameraCommands::ExCmdResult result = m_commands->ExCmd(Text(request));
    if (!result.ok)
        return VResult::sFalse();
    *reqBuf = QByteArray(reinterpret_cast<const char *>(result.answer.data()),
                         static_cast<qsizetype>(result.answer.size()));
    if (bufSize != nullptr)
        *bufSize = static_cast<int32_t>(result.answer.size());
    return VResult::ok();
}

VResult Vistrel::JspExCmd(const QString &request, QString *answer)
{
    if (!CameraCommandsApply())
        return NotForThisCamera();
    const CameraCommands::JspExCmdResult result = m_commands->JspExCmd(Text(request));
    // The answer is written whenever the pointer is given, even when result.ok is false.
    if (answer != nullptr)
        *answer = QString::fromStdString(result.answer);
    return result.ok ? VResult::ok() : VResult::sFalse();
}

// ---- the stream worker's command starts -----------------------------------------------

void Vistrel::WorkerStartGetTime()
{
    // A start asked for by the stream worker: no camera-family or user-level check, and the start
    // result is dropped.
    m_commands->GetTime();
}

void Vistrel::WorkerStartCameraNameQuery()
{
    m_commands->CameraNameQuery();
}

// ---- CommandHost: answers become events -----------------------------------------------

void Vistrel::FireAnswer(VResult (_IVistrelEvents::*answerEvent)(const QString &),
                         const std::string &text)
{
    const QString answer = QString::fromStdString(text);
    // The text is converted once, before the loop, so every sink gets the same QString. Fire's
    // result is ignored because nothing of the control is touched afterwards.
    Fire([&](_IVistrelEvents &s) { return (s.*answerEvent)(answer); });
}

void Vistrel::UsersAnswered(int32_t, const std::string &text)
{
    // The origin argument is ignored: every users answer fires GetAllUser.
    FireAnswer(&_IVistrelEvents::GetAllUser, text);
}

void Vistrel::MailAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetMail, text);
}

void Vistrel::PPPoEAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetPPPoE, text);
}

void Vistrel::ModemAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetModem, text);
}

void Vistrel::FtpAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetFtp, text);
}

void Vistrel::LogAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetLog, text);
}

void Vistrel::IpAnswered(const std::string &text)
{
    FireAnswer(&_IVistrelEvents::GetIP, text);
}

void Vistrel::TimeAnswered(const std::string &text, std::optional<int64_t> clockOffsetSeconds)
{
    // Without an offset in the answer, the display keeps its previous offset. The offset is set
    // before the event fires.
    if (clockOffsetSeconds)
        SetClockOffsetSeconds(*clockOffsetSeconds);
    FireAnswer(&_IVistrelEvents::GetTime, text);
}

void Vistrel::CameraNameAnswered(const std::string &name)
{
    m_state.camName = QString::fromStdString(name);
    // The stored name is captured by value, so each sink gets the same copy.
    Fire([shown = m_state.camName](_IVistrelEvents &s) { return s.GetCamName(shown); });
}

void Vistrel::CameraVersionAnswered(const std::string &version)
{
    // As the connection's own version answer: stored, the version-506 flag refreshed.
    m_session->TakeCameraVersion(version);
    // The session takes the version first, then the path of the connection's own version answer
    // runs.
    CameraVersionRead(version);
}

void Vistrel::ExCmdAnswered(int32_t sizeBytes)
{
    // The event carries only the answer's size in bytes.
    Fire([sizeBytes](_IVistrelEvents &s) { return s.ExCmd(sizeBytes); });
}

} // namespace tavlin
