// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// Finds and deletes the oldest recording of a folder off the window thread. The storage manager
// asks every 5 s for each recording camera, and a folder may hold thousands of recordings: even
// an incremental listing of sixteen such folders costs more than the window thread can spare. So
// the window thread only hands a request to the index's worker, which lists the folder (again
// only when the folder itself changed, asking the status only of names it has not seen), checks
// the chosen file on disk right before it deletes it (a file written again since it was listed
// is re-sorted, one that a control holds open is passed over) and deletes it.
//
// While a request for a folder still waits, a second one for that folder is not queued: a worker
// slowed down by a busy disk never deletes a burst of files afterwards, and never more than one
// file per request.
class RecordingIndex
{
public:
    using NameFilter = std::function<bool(const QString &name)>;
    // Asked on the worker right before a deletion: false leaves the folder alone.
    using StillNeeded = std::function<bool()>;

    static RecordingIndex &instance();
    ~RecordingIndex();

    // Asks the worker to delete the oldest file of folder whose name matches the wildcard and
    // the filter (called on the worker) and that no one in this process holds open, provided
    // stillNeeded (if given) still answers true when the worker comes to it: a drive that an
    // earlier request of the same pass freed enough loses no more. Returns at once: false when
    // a request for the folder was still waiting. Any thread.
    bool requestDeleteOldest(const QString &folder, const QString &wildcard, NameFilter accepts,
                             StillNeeded stillNeeded = {});
    // Returns once every request made before the call has been carried out (tests, benchmarks).
    void waitUntilIdle();

    // The same deletion done at once on the calling thread; the name deleted, or nothing when
    // there was none to delete.
    std::optional<QString> deleteOldest(const QString &folder, const QString &wildcard,
                                        const NameFilter &accepts);
    // Waits for the worker, then forgets every folder (tests).
    void clear();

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
    struct Folder {
        int64_t changedNs = -1; // the folder's own modification time when last listed
        uint32_t listing = 0;
        std::string wildcard;
        std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> files; // accepted only
    };
    struct Request {
        QString folder;
        QString wildcard;
        NameFilter accepts;
        StillNeeded stillNeeded;
        std::string key;
    };

    RecordingIndex() = default;
    bool refresh(const std::string &folder, Folder &index, const NameFilter &accepts);
    std::optional<std::string> oldest(const Folder &index,
                                      const std::unordered_set<std::string> &skip) const;
    void run();

    std::mutex m_indexMutex; // the folders: held by whoever deletes
    std::unordered_map<std::string, Folder> m_folders;

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_queue;
    std::set<std::string> m_waiting; // keys of queued requests
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};
