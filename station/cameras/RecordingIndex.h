// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingOwner.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Finds and deletes a camera's oldest recording off the window thread. The storage manager
// asks every 5 s for each recording camera, and a folder may hold thousands of recordings: even
// an incremental listing of sixteen such folders costs more than the window thread can spare. So
// the window thread only hands a request to the index's worker (or the storage pass runs
// deleteOldest on a worker of its own), which lists the camera's folder and its own prefix
// sub-folders (again only when a folder itself changed, asking the status only of names it has
// not seen), checks the chosen file on disk right before it deletes it (a file written again
// since it was listed is re-sorted, one that a control holds open is passed over) and deletes
// it.
//
// Each owner (RecordingOwner::key) has an index of its own: two cameras that share a folder
// each see and delete only their own files.
//
// While a request for an owner still waits, a second one for that owner is not queued: a worker
// slowed down by a busy disk never deletes a burst of files afterwards, and never more than one
// file per request.
class RecordingIndex : public std::enable_shared_from_this<RecordingIndex>
{
public:
    // Asked on the worker right before a deletion: false leaves the folder alone.
    using StillNeeded = std::function<bool()>;

    // The current station's index (see StationContext); GUI thread.
    static RecordingIndex &instance();
    // The same index, for a worker: a storage pass abandoned on a stalled disk, and the index's
    // own worker, keep it alive after the station has let go of it.
    static std::shared_ptr<RecordingIndex> shared();

    // One per station: reach it through instance() or shared().
    RecordingIndex() = default;
    ~RecordingIndex() = default;
    RecordingIndex(const RecordingIndex &) = delete;
    RecordingIndex &operator=(const RecordingIndex &) = delete;

    // Asks the worker to delete the owner's oldest file that no one in this process holds open,
    // provided stillNeeded (if given) still answers true when the worker comes to it: a drive
    // that an earlier request freed enough loses no more. Returns at once: false when a request
    // for the owner was still waiting. Any thread.
    bool requestDeleteOldest(RecordingOwner owner, StillNeeded stillNeeded = {});
    // Returns once every request made before the call has been carried out (tests, benchmarks).
    void waitUntilIdle();

    // The same deletion done at once on the calling thread: the path deleted, relative to the
    // owner's folder ("name" or "sub-folder/name"), or nothing when there was none to delete.
    std::optional<QString> deleteOldest(const RecordingOwner &owner);
    // The last write time (nanoseconds since 1970) of the owner's oldest recording, from the
    // same index, on the calling thread; nothing when the owner has none.
    std::optional<int64_t> oldestWrittenNs(const RecordingOwner &owner);
    // Waits for the worker, then forgets every folder (tests).
    void clear();
    // The station lets go: requests not yet started are dropped, later ones refused, and the
    // worker ends. Waits at most waitMs for a deletion under way (a stalled disk must not hold
    // the close).
    void stop(std::chrono::milliseconds wait);

private:
    // Names are looked up as they come from the listing, without making a string of each.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    struct Entry {
        int64_t writtenNs = 0;
        uint32_t listing = 0; // the listing that last saw the name
    };
    // One directory: the owner's files in it.
    struct Folder {
        int64_t changedNs = -1; // the directory's own modification time when last listed
        uint32_t listing = 0;
        std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> files;
    };
    // One owner's recordings: its folder and its sub-folders by name.
    struct Recordings {
        Folder top;
        std::map<std::string, Folder> subFolders;
    };
    struct Oldest {
        Folder *folder = nullptr;
        std::string directory; // path
        std::string name;
        std::string relative; // to the owner's folder
    };
    enum class Listing { Missing, Unchanged, Listed };
    struct Request {
        RecordingOwner owner;
        StillNeeded stillNeeded;
        std::string key;
    };

    static std::string keyOf(const RecordingOwner &owner);
    bool refresh(const std::string &path, Recordings &index, const RecordingOwner &owner);
    // The owner's index brought up to date with its folders, or null (and forgotten) when they
    // cannot be read. Called with m_indexMutex held.
    Recordings *refreshedIndex(const std::string &path, const RecordingOwner &owner);
    static Listing refreshFolder(const std::string &path, Folder &index,
                                 const std::string &wildcard, const RecordingOwner &owner,
                                 std::set<std::string> *subFolders);
    static std::optional<Oldest> oldest(Recordings &index, const std::string &path,
                                        const std::unordered_set<std::string> &skip);
    void run();

    std::mutex m_indexMutex; // the indexes: held by whoever deletes
    std::unordered_map<std::string, Recordings> m_indexes;

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_queue;
    std::set<std::string> m_waiting; // keys of queued requests
    bool m_busy = false;
    bool m_stopping = false;
    bool m_workerStarted = false; // detached: it holds the index while it runs
};
