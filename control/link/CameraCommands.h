// SPDX-License-Identifier: MIT
#pragma once

#include "CommandHost.h"
#include "GuiMailbox.h"
#include "RequestClientTable.h"
#include "ThreadList.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavlin
{

class StreamSession;
struct CommandCore;
struct CommandKind;

// What the command set shares with the control's stream session.
struct CommandLink {
    std::shared_ptr<RequestClientTable> clients; // the control's table of request clients
    std::shared_ptr<GuiMailbox> mailbox;         // created on the window thread
    std::function<std::string()> baseUrl;        // any thread; co-owns what it reads
    ThreadList *threads = nullptr;               // the control's list; outlives the command set

    static CommandLink FromSession(StreamSession &session);
};

// How long the two waiting pass-through commands wait for their answer.
struct CommandWaits {
    std::chrono::milliseconds exCmd{3000};
    std::chrono::milliseconds jspExCmd{10000};
};

// Result of starting a command.
enum class CommandStart {
    Started,    // the command thread runs; its answer, if any, reaches the host
    Refused,    // a text argument holds a carriage return or a line feed; nothing was sent
    NotStarted, // the control is being torn down
};

// The command arguments that travel together.
struct MailMessage {
    std::string server, sender, receiver, subject, content, attachFile, password;
    bool check = false; // send the password, with "CheckFlag=CHECK"
};
struct MailSettings {
    std::string server, sender, receiver, password;
    bool check = false;
    bool enable = false;
};
struct PPPoESettings {
    std::string user, password;
    bool enableMail = false;
    std::string mailServer, sender, receiver, mailPassword;
    bool check = false;
};
struct ModemSettings {
    std::string user, password, phoneNumber;
};
struct FtpSettings {
    std::string server, user, password, account, uploadPath;
    bool enable = false;
};
struct IpSettings {
    bool dhcp = false;
    std::string ip, netmask, gateway, dns0, dns1, dns2;
};

// The camera's configuration and query commands.
//
// Each command runs as a thread of the control's thread list that sends one request on the
// command's own client of the control's table and ends; a second call of a command whose
// request still runs has no effect (its client answers Busy). Answers of the queries reach the
// host on the window thread; a failed request is silent. The caller checks rights and ranges.
//
// Text arguments are percent-encoded where they would change the request (see
// EncodeCommandParam); a text with a carriage return or line feed refuses the command.
// Nothing here logs or shows a command's URL: several carry passwords.
//
// Threads: everything on the window thread (the thread that created the mailbox), except
// GetTime and CameraNameQuery, which the stream worker may start too. The host and the thread
// list must outlive this object; the threads may outlive it and touch only what they co-own.
class CameraCommands
{
public:
    struct ExCmdResult {
        bool ok = false;
        std::vector<uint8_t> answer; // the answer bytes when ok
    };
    struct JspExCmdResult {
        bool ok = false;
        std::string answer; // the last successful answer (empty before the first)
    };

    CameraCommands(CommandHost &host, CommandLink link, CommandWaits waits = {});
    ~CameraCommands(); // waits at most 3000 ms for the pass-through threads, then abandons them
    CameraCommands(const CameraCommands &) = delete;
    CameraCommands &operator=(const CameraCommands &) = delete;

    // The commands of CameraCommandList.h, each on its own client.
#define CAMERA_COMMAND(Client, Method, Answer, origin, parameters) CommandStart Method parameters;
#include "CameraCommandList.h"

    // The camera name the last name answer gave; kept when an answer names none.
    const std::string &CameraName() const
    {
        return m_cameraName;
    }
    void SetCameraName(std::string name)
    {
        m_cameraName = std::move(name);
    }

    // Whether a command's prepared request is still held (it is dropped once the request is
    // built, as it may carry a password).
    bool HoldsRequest(RequestClientIndex client) const;

    // Pass-through requests (base URL + "/" + request), sent as given. They block the caller
    // until the answer or the wait runs out; a request still running then is aborted and left
    // to end on its own. ExCmd also reports through ExCmdAnswered, once the caller returns to
    // its event loop.
    ExCmdResult ExCmd(const std::string &request);
    JspExCmdResult JspExCmd(const std::string &request);
    // The answer of the last successful ExCmd.
    const std::vector<uint8_t> &ExCmdAnswer() const
    {
        return m_exAnswer;
    }

private:
    friend struct CommandCore;
    struct DirectCall;

    CommandStart StartCommand(const CommandKind &kind, std::string request);
    std::shared_ptr<DirectCall> RunDirect(const CommandKind &kind, const std::string &request,
                                          std::chrono::milliseconds wait);
    void OnAnswer(const CommandKind &kind);

    CommandHost &m_host;
    CommandWaits m_waits;
    std::shared_ptr<CommandCore> m_core;
    ThreadList m_direct; // the pass-through threads, waited for by the caller itself
    std::string m_cameraName;
    std::vector<uint8_t> m_exAnswer;
    std::string m_jspAnswer;
};

} // namespace tavlin
