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
#define CAMERA_COMMAND(Client, Method, Answer, origin, parameters)                                 \
    inline constexpr CommandKind k##Method{RequestClientIndex::Client, CommandAnswer::Answer,      \
                                           origin, #Method};
#define PASS_THROUGH_COMMAND(Client)                                                               \
    inline constexpr CommandKind k##Client{RequestClientIndex::Client, CommandAnswer::None, 0,     \
                                           #Client};
#include "CameraCommandList.h"
} // namespace CommandKinds

} // namespace tavlin
