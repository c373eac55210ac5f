// SPDX-License-Identifier: MIT
#pragma once

#include "GuiMailbox.h"
#include "RequestClientTable.h"
#include "SecretText.h"
#include "SessionCore.h"
#include "ThreadList.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavlin
{

class CameraCommands;

// Which answer a command brings back, and so which host call it ends in.
enum class CommandAnswer : size_t {
    None,
    Users,
    Mail,
    PPPoE,
    Modem,
    Ftp,
    Log,
    Time,
    Ip,
    CameraName,
    Version,
    Count
};

// One command of the set: the client it runs on and what its answer becomes.
struct CommandKind {
    RequestClientIndex client;
    CommandAnswer answer = CommandAnswer::None;
    int32_t origin = 0; // told to the host with a users answer: 1 list, 2 delete, 3 set
    const char *name = "";
};

// Everything a command thread touches. Shared between the command set (window thread) and
// its threads, so a thread abandoned at teardown only touches memory it co-owns.
struct CommandCore : std::enable_shared_from_this<CommandCore> {
    std::shared_ptr<RequestClientTable> clients;
    std::shared_ptr<GuiMailbox> mailbox;
    std::function<std::string()> baseUrl; // any thread; co-owns what it reads

    // The prepared request (CGI path and query) of each client's command, written just
    // before its thread starts and taken (emptied) by the thread when it builds the URL: a
    // request may carry a password, which is kept no longer than the request needs it.
    std::array<SecretText, RequestClientTable::kCount> paramSlots;
    // The last successful answer of each query, all bytes as received.
    std::array<LockedText, static_cast<size_t>(CommandAnswer::Count)> answers;

    // Any thread: stores `request` in the command's slot and starts its thread through the
    // control's thread list. False once the list is closed or the command set is gone.
    bool Start(const CommandKind &kind, std::string request);

    // Window thread only.
    void Attach(ThreadList *threads, CameraCommands *owner);
    void Detach();
    CameraCommands *Owner() const { return m_owner; }

    // Wakes the pause before a follow-up query at teardown.
    void Close();
    bool IsClosed() const;
    // Waits `ms` unless the command set closes first; true when it did not.
    bool Pause(std::chrono::milliseconds ms);

    // Runs one request on the command's client; the answer body in `body`.
    int32_t Request(const CommandKind &kind, const std::string &request,
                    std::vector<uint8_t> &body);

private:
    void Run(const CommandKind &kind);
    void PostReap(ThreadList::ThreadId id);
    void PostAnswer(const CommandKind &kind);

    std::mutex m_threadsMutex;
    ThreadList *m_threads = nullptr;   // null once detached
    CameraCommands *m_owner = nullptr; // window thread only

    mutable std::mutex m_closeMutex;
    std::condition_variable m_closeCv;
    bool m_closed = false;
};

// The commands of the set, each on its own client of the control's table.
namespace CommandKinds
{
inline constexpr CommandKind kOpen{RequestClientIndex::Open, CommandAnswer::None, 0, "Open"};
inline constexpr CommandKind kResolution{RequestClientIndex::Resolution, CommandAnswer::None, 0,
                                         "Resolution"};
inline constexpr CommandKind kBrightness{RequestClientIndex::Brightness, CommandAnswer::None, 0,
                                         "Brightness"};
inline constexpr CommandKind kContrast{RequestClientIndex::Contrast, CommandAnswer::None, 0,
                                       "Contrast"};
inline constexpr CommandKind kSaturation{RequestClientIndex::Saturation, CommandAnswer::None, 0,
                                         "Saturation"};
inline constexpr CommandKind kHue{RequestClientIndex::Hue, CommandAnswer::None, 0, "Hue"};
inline constexpr CommandKind kSharpness{RequestClientIndex::Sharpness, CommandAnswer::None, 0,
                                        "Sharpness"};
inline constexpr CommandKind kQuality{RequestClientIndex::Quality, CommandAnswer::None, 0,
                                      "Quality"};
inline constexpr CommandKind kGetAllUser{RequestClientIndex::GetAllUser, CommandAnswer::Users, 1,
                                         "GetAllUser"};
inline constexpr CommandKind kSetUser{RequestClientIndex::SetUser, CommandAnswer::Users, 3,
                                      "SetUser"};
inline constexpr CommandKind kDelUser{RequestClientIndex::DelUser, CommandAnswer::Users, 2,
                                      "DelUser"};
inline constexpr CommandKind kGetMail{RequestClientIndex::GetMail, CommandAnswer::Mail, 0,
                                      "GetMail"};
inline constexpr CommandKind kSendMail{RequestClientIndex::SendMail, CommandAnswer::None, 0,
                                       "SendMail"};
inline constexpr CommandKind kSetMail{RequestClientIndex::SetMail, CommandAnswer::None, 0,
                                      "SetMail"};
inline constexpr CommandKind kSetPPPoE{RequestClientIndex::SetPPPoE, CommandAnswer::None, 0,
                                       "SetPPPoE"};
inline constexpr CommandKind kOpenPPPoE{RequestClientIndex::OpenPPPoE, CommandAnswer::None, 0,
                                        "OpenPPPoE"};
inline constexpr CommandKind kClosePPPoE{RequestClientIndex::ClosePPPoE, CommandAnswer::None, 0,
                                         "ClosePPPoE"};
inline constexpr CommandKind kGetPPPoE{RequestClientIndex::GetPPPoE, CommandAnswer::PPPoE, 0,
                                       "GetPPPoE"};
inline constexpr CommandKind kSetModem{RequestClientIndex::SetModem, CommandAnswer::None, 0,
                                       "SetModem"};
inline constexpr CommandKind kOpenModem{RequestClientIndex::OpenModem, CommandAnswer::None, 0,
                                        "OpenModem"};
inline constexpr CommandKind kCloseModem{RequestClientIndex::CloseModem, CommandAnswer::None, 0,
                                         "CloseModem"};
inline constexpr CommandKind kGetModem{RequestClientIndex::GetModem, CommandAnswer::Modem, 0,
                                       "GetModem"};
inline constexpr CommandKind kSetFtp{RequestClientIndex::SetFtp, CommandAnswer::None, 0, "SetFtp"};
inline constexpr CommandKind kGetFtp{RequestClientIndex::GetFtp, CommandAnswer::Ftp, 0, "GetFtp"};
inline constexpr CommandKind kGetLog{RequestClientIndex::GetLog, CommandAnswer::Log, 0, "GetLog"};
inline constexpr CommandKind kUserCheck{RequestClientIndex::UserCheck, CommandAnswer::None, 0,
                                        "UserCheck"};
inline constexpr CommandKind kMotionDetect{RequestClientIndex::MotionDetect, CommandAnswer::None, 0,
                                           "MotionDetect"};
inline constexpr CommandKind kSetTime{RequestClientIndex::SetTime, CommandAnswer::None, 0,
                                      "SetTime"};
inline constexpr CommandKind kGetTime{RequestClientIndex::GetTime, CommandAnswer::Time, 0,
                                      "GetTime"};
inline constexpr CommandKind kSetIP{RequestClientIndex::SetIP, CommandAnswer::None, 0, "SetIP"};
inline constexpr CommandKind kGetIP{RequestClientIndex::GetIP, CommandAnswer::Ip, 0, "GetIP"};
inline constexpr CommandKind kExCmd{RequestClientIndex::ExCmd, CommandAnswer::None, 0, "ExCmd"};
inline constexpr CommandKind kJspExCmd{RequestClientIndex::JspExCmd, CommandAnswer::None, 0,
                                       "JspExCmd"};
inline constexpr CommandKind kCameraNameQuery{RequestClientIndex::CameraNameQuery,
                                              CommandAnswer::CameraName, 0, "CameraNameQuery"};
inline constexpr CommandKind kCamName{RequestClientIndex::CamName, CommandAnswer::None, 0,
                                      "CamName"};
inline constexpr CommandKind kFrequency{RequestClientIndex::Frequency, CommandAnswer::None, 0,
                                        "Frequency"};
inline constexpr CommandKind kGetCamVersion{RequestClientIndex::Version, CommandAnswer::Version, 0,
                                            "GetCamVersion"};
inline constexpr CommandKind kServerAudio{RequestClientIndex::ServerAudio, CommandAnswer::None, 0,
                                          "ServerAudio"};
inline constexpr CommandKind kRotate{RequestClientIndex::Rotate, CommandAnswer::None, 0, "Rotate"};
} // namespace CommandKinds

} // namespace tavlin
