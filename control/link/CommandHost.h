// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavlin
{

// What the camera command set needs of the control that owns it: the answers of the query
// commands, each of which the control turns into its event.
//
// Threads: every method is called on the control's window thread, through the session's
// mailbox, in the order the answers arrived. Never called after the command set is destroyed.
// Texts are the camera's answer bodies up to their first zero byte.
class CommandHost
{
public:
    CommandHost() = default;
    CommandHost(const CommandHost &) = delete;
    CommandHost &operator=(const CommandHost &) = delete;
    virtual ~CommandHost() = default;

    // The user list, after GetAllUser (`origin` 1), DelUser (2) or SetUser (3).
    virtual void UsersAnswered(int32_t origin, const std::string &text) = 0;
    virtual void MailAnswered(const std::string &text) = 0;
    virtual void PPPoEAnswered(const std::string &text) = 0;
    virtual void ModemAnswered(const std::string &text) = 0;
    virtual void FtpAnswered(const std::string &text) = 0;
    virtual void LogAnswered(const std::string &text) = 0;
    virtual void IpAnswered(const std::string &text) = 0;
    // The camera clock. `clockOffsetSeconds`: camera time minus this computer's, when the
    // answer gave a camera time; the control keeps its offset otherwise.
    virtual void TimeAnswered(const std::string &text,
                              std::optional<int64_t> clockOffsetSeconds) = 0;
    // The camera name after a name query: the new one, or the previous one when the answer
    // named none.
    virtual void CameraNameAnswered(const std::string &name) = 0;
    // The "CamVer" value of a version query started by GetCamVersion.
    virtual void CameraVersionAnswered(const std::string &version) = 0;
    // A pass-through ExCmd request ended: its answer length, or -1 when it failed.
    virtual void ExCmdAnswered(int32_t sizeBytes) = 0;
};

} // namespace tavlin
