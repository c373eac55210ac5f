// SPDX-License-Identifier: MIT
#include "CommandCore.h"

#include "CameraCommands.h"
#include "HttpResult.h"
#include "LinkLog.h"

namespace tavlin
{

namespace
{

// Command answers are short texts: small reads keep a slow camera's answer flowing.
constexpr int32_t kCommandReadChunk = 75;
// A new camera name is read back once the camera has had a moment to apply it.
constexpr std::chrono::milliseconds kNameQueryPause{50};

// Who reaps a command thread: the thread knows it has finished, the starter knows its id;
// whichever of the two comes second asks the window thread to reap it.
struct DoneTicket {
    std::mutex mutex;
    ThreadList::ThreadId id = 0;
    bool finished = false;
};

} // namespace

bool CommandCore::Start(const CommandKind &kind, std::string request)
{
    paramSlots.at(static_cast<size_t>(kind.client)).Set(request);
    WipeString(request);
    auto ticket = std::make_shared<DoneTicket>();
    ThreadList::ThreadId id = 0;
    {
        std::lock_guard lock(m_threadsMutex);
        if (m_threads == nullptr)
            return false;
        id = m_threads->Start([self = shared_from_this(), kind, ticket] {
            self->Run(kind);
            std::lock_guard ticketLock(ticket->mutex);
            ticket->finished = true;
            if (ticket->id != 0)
                self->PostReap(ticket->id);
        });
    }
    if (id == 0) {
        std::string unused = paramSlots.at(static_cast<size_t>(kind.client)).Take();
        WipeString(unused);
        return false;
    }
    std::lock_guard ticketLock(ticket->mutex);
    ticket->id = id;
    if (ticket->finished)
        PostReap(id);
    return true;
}

void CommandCore::Attach(ThreadList *threads, CameraCommands *owner)
{
    std::lock_guard lock(m_threadsMutex);
    m_threads = threads;
    m_owner = owner;
}

void CommandCore::Detach()
{
    std::lock_guard lock(m_threadsMutex);
    m_threads = nullptr;
    m_owner = nullptr;
}

void CommandCore::Close()
{
    {
        std::lock_guard lock(m_closeMutex);
        m_closed = true;
    }
    m_closeCv.notify_all();
}

bool CommandCore::IsClosed() const
{
    std::lock_guard lock(m_closeMutex);
    return m_closed;
}

bool CommandCore::Pause(std::chrono::milliseconds ms)
{
    std::unique_lock lock(m_closeMutex);
    return !m_closeCv.wait_for(lock, ms, [this] { return m_closed; });
}

int32_t CommandCore::Request(const CommandKind &kind, const std::string &request,
                             std::vector<uint8_t> &body)
{
    HttpRequestClient &client = clients->At(kind.client);
    if (!client.IsBusy())
        client.SetReadChunkSize(kCommandReadChunk);
    std::string url = baseUrl() + request;
    const int32_t result = client.Request(url, body);
    WipeString(url);
    return result;
}

void CommandCore::Run(const CommandKind &kind)
{
    std::vector<uint8_t> body;
    std::string request = paramSlots.at(static_cast<size_t>(kind.client)).Take();
    const int32_t result = Request(kind, request, body);
    WipeString(request);
    // Logged on the window thread: Qt's logging locks are invisible to ThreadSanitizer. Never
    // the URL: the query of several commands carries a password.
    if (result != Ok) {
        mailbox->Post([name = kind.name, result] {
            qCDebug(lcLink) << "camera command" << name << "ended with" << result;
        });
    } else if (kind.answer != CommandAnswer::None) {
        answers.at(static_cast<size_t>(kind.answer)).Set(std::string(body.begin(), body.end()));
        PostAnswer(kind);
    }
    if (kind.client == RequestClientIndex::CamName && result != Aborted && result != AbortedEarly &&
        Pause(kNameQueryPause))
        Start(CommandKinds::kCameraNameQuery, "/GetName.cgi");
}

void CommandCore::PostReap(ThreadList::ThreadId id)
{
    mailbox->Post([self = shared_from_this(), id] {
        ThreadList *threads = nullptr;
        {
            std::lock_guard lock(self->m_threadsMutex);
            threads = self->m_threads;
        }
        // Only the window thread detaches, and it is running this: the list stays valid.
        if (threads != nullptr)
            threads->Reap(id);
    });
}

void CommandCore::PostAnswer(const CommandKind &kind)
{
    mailbox->Post([self = shared_from_this(), kind] {
        if (CameraCommands *owner = self->Owner())
            owner->OnAnswer(kind);
    });
}

} // namespace tavlin
