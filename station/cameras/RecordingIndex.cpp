// SPDX-License-Identifier: MIT
#include "RecordingIndex.h"

#include "StationContext.h"

#include <QFile>

#include <memory>
#include <thread>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// An exact timestamp used to compare modification times: 2 s and 5 ns give 2000000005.
int64_t nanoseconds(const struct timespec &ts)
{
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Lets unique_ptr close a directory on every return.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// The local 8-bit bytes of a name, as the POSIX calls below take them.
std::string encoded(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// A sub-folder entry: the control follows a link to a folder as it follows the folder itself.
bool isDirectory(int dirFd, const struct dirent *entry)
{
    // d_type answers at once for most entries. Unknown entries and links need fstatat, which
    // follows the link because the flags are 0.
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return false;
    struct stat status {
    };
    return fstatat(dirFd, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The files this process holds open (the recordings its controls are writing), by device and
// inode: a folder written with a trailing "/" or through a link still finds them.
std::set<std::pair<dev_t, ino_t>> filesOpenInThisProcess()
{
    std::set<std::pair<dev_t, ino_t>> open;
    // Each entry is a link to an open descriptor, and fstatat with no flags describes its target.
    // When /proc cannot be read the set is empty, and no file is passed over as open.
    std::unique_ptr<DIR, DirCloser> fds(opendir("/proc/self/fd"));
    if (!fds)
        return open;
    while (const struct dirent *entry = readdir(fds.get())) {
        struct stat status {
        };
        if (fstatat(dirfd(fds.get()), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
            open.emplace(status.st_dev, status.st_ino);
    }
    return open;
}

} // namespace

namespace
{
struct IndexPart : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::RecordingIndex;
    static constexpr std::chrono::milliseconds kStopWait{2000};
    std::shared_ptr<RecordingIndex> index = std::make_shared<RecordingIndex>();
    // Closing the station waits at most 2 s for a deletion under way. The worker's own shared_ptr
    // keeps the index alive past this.
    ~IndexPart() override { index->stop(kStopWait); }
};
} // namespace

RecordingIndex &RecordingIndex::instance()
{
    return *StationContext::currentPart<IndexPart>().index;
}

std::shared_ptr<RecordingIndex> RecordingIndex::shared()
{
    return StationContext::currentPart<IndexPart>().index;
}

std::string RecordingIndex::keyOf(const RecordingOwner &owner)
{
    // Folder, wildcard and owner key joined by newlines. Two owners with the same three strings
    // share one index and one waiting slot.
    return encoded(owner.folder + QLatin1Char('\n') + owner.wildcard + QLatin1Char('\n') +
                   owner.key);
}

bool RecordingIndex::requestDeleteOldest(RecordingOwner owner, StillNeeded stillNeeded)
{
    std::string key = keyOf(owner);
    {
        const std::lock_guard lock(m_queueMutex);
        // insert returns false for a key already queued, so a duplicate is refused, as is every
        // request after stop.
        if (m_stopping || !m_waiting.insert(key).second)
            return false;
        m_queue.push_back({std::move(owner), std::move(stillNeeded), std::move(key)});
        if (!m_workerStarted) {
            m_workerStarted = true;
            // The worker is started by the first request only and runs until stop.
            std::thread([self = shared_from_this()] { self->run(); }).detach();
        }
        // Woken under the lock: the worker that may end the index later has taken the lock
        // after this, so it never sees the wake-up still touching the condition.
        m_wake.notify_one();
    }
    return true;
}

void RecordingIndex::run()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        // The key is freed as the request is taken, so a request for the same owner may queue
        // while this one is carried out.
        m_waiting.erase(request.key);
        m_busy = true;
        lock.unlock();
        // Asked without the queue lock, so a slow answer never holds up requesters. An empty
        // function counts as true.
        if (!request.stillNeeded || request.stillNeeded())
            deleteOldest(request.owner);
        request = {}; // the filters' captures go here, not under the lock
        lock.lock();
        // waitUntilIdle wakes only when the queue has also drained.
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void RecordingIndex::waitUntilIdle()
{
    std::unique_lock lock(m_queueMutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void RecordingIndex::stop(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_queueMutex);
    m_stopping = true;
    // Dropped requests are never carried out. The worker sees m_stopping on waking and returns.
    m_queue.clear();
    m_waiting.clear();
    m_wake.notify_all();
    // Only a deletion under way holds this wait, and for at most `wait`.
    m_idle.wait_for(lock, wait, [this] { return !m_busy; });
}

void RecordingIndex::clear()
{
    waitUntilIdle();
    const std::lock_guard lock(m_indexMutex);
    // The worker is idle here, but a request made meanwhile may still take m_indexMutex after
    // this.
    m_indexes.clear();
}

RecordingIndex::Listing RecordingIndex::refreshFolder(const std::string &path, Folder &index,
                                                      const std::string &wildcard,
                                                      const RecordingOwner &owner,
                                                      std::set<std::string> *subFolders)
{
    struct stat status {
    };
    // stat follows a link to a folder.
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return Listing::Missing;
    const int64_t changed = nanoseconds(status.st_mtim);
    // Equal modification times skip the listing. A new Folder starts at -1, so it is always listed
    // once.
    if (changed == index.changedNs)
        return Listing::Unchanged;
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir)
        return Listing::Missing;
    // Names seen before keep their entry; new ones are checked and asked for their status;
    // entries this listing did not see are gone from the folder.
    const uint32_t listing = ++index.listing;
    const int dirFd = dirfd(dir.get());
    while (const struct dirent *entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        // Found through NameHash without building a string. Only new names pay for the decode, the
        // match and the status call.
        if (const auto known = index.files.find(name); known != index.files.end()) {
            known->second.listing = listing;
            continue;
        }
        if (name == "." || name == "..")
            continue;
        const QString text = QFile::decodeName(entry->d_name);
        // With FNM_PERIOD a name starting with a dot matches only a pattern that spells the dot
        // out.
        if (fnmatch(wildcard.c_str(), entry->d_name, FNM_PERIOD) == 0 &&
            (!owner.ownsFile || owner.ownsFile(text))) {
            struct stat file {
            };
            // Only regular files, links to them included, are indexed.
            if (fstatat(dirFd, entry->d_name, &file, 0) == 0 && S_ISREG(file.st_mode))
                index.files.emplace(std::string(name), Entry{nanoseconds(file.st_mtim), listing});
        } else if (subFolders != nullptr && owner.ownsSubFolder && owner.ownsSubFolder(text) &&
                   isDirectory(dirFd, entry)) {
            // Only the top folder's listing collects sub-folders (the others pass null), so
            // sub-folders are one level deep.
            subFolders->emplace(name);
        }
    }
    std::erase_if(index.files,
                  [listing](const auto &item) { return item.second.listing != listing; });
    // The time was taken before the listing: a change made while listing leaves a later time, and
    // the next refresh lists again.
    index.changedNs = changed;
    return Listing::Listed;
}

bool RecordingIndex::refresh(const std::string &path, Recordings &index,
                             const RecordingOwner &owner)
{
    const std::string wildcard = encoded(owner.wildcard);
    // The sub-folders are known from the last listing of the folder: making one changes it.
    std::set<std::string> seen;
    const Listing top = refreshFolder(path, index.top, wildcard, owner, &seen);
    if (top == Listing::Missing)
        return false;
    // When the top folder is unchanged, its sub-folders are kept as last listed.
    if (top == Listing::Listed) {
        std::erase_if(index.subFolders,
                      [&seen](const auto &item) { return !seen.contains(item.first); });
        for (const std::string &name : seen)
            index.subFolders.try_emplace(name);
    }
    // Every sub-folder is checked against its own modification time. One that is gone is dropped
    // with its files.
    for (auto it = index.subFolders.begin(); it != index.subFolders.end();) {
        const Listing listing =
            refreshFolder(path + '/' + it->first, it->second, wildcard, owner, nullptr);
        it = listing == Listing::Missing ? index.subFolders.erase(it) : std::next(it);
    }
    return true;
}

std::optional<RecordingIndex::Oldest>
RecordingIndex::oldest(Recordings &index, const std::string &path,
                       const std::unordered_set<std::string> &skip)
{
    std::optional<Oldest> best;
    int64_t bestTime = 0;
    const auto consider = [&](Folder &folder, const std::string &subFolder) {
        for (const auto &[name, entry] : folder.files) {
            // Only a strictly older file replaces the pick, so among equal times the first found
            // stays.
            if (best && entry.writtenNs >= bestTime)
                continue;
            std::string relative = subFolder.empty() ? name : subFolder + '/' + name;
            if (skip.contains(relative))
                continue;
            const std::string directory = subFolder.empty() ? path : path + '/' + subFolder;
            // Points into the index, valid while m_indexMutex is held and that folder is not
            // erased.
            best = Oldest{&folder, directory, name, std::move(relative)};
            bestTime = entry.writtenNs;
        }
    };
    consider(index.top, {});
    for (auto &[name, folder] : index.subFolders)
        consider(folder, name);
    return best;
}

RecordingIndex::Recordings *RecordingIndex::refreshedIndex(const std::string &path,
                                                           const RecordingOwner &owner)
{
    const std::string key = keyOf(owner);
    // The first call for an owner makes an empty index, which the refresh then lists in full.
    Recordings &index = m_indexes[key];
    if (refresh(path, index, owner))
        return &index;
    // A folder that cannot be read keeps no stale listing behind.
    m_indexes.erase(key);
    return nullptr;
}

std::optional<int64_t> RecordingIndex::oldestWrittenNs(const RecordingOwner &owner)
{
    const std::string path = encoded(owner.folder);
    const std::lock_guard lock(m_indexMutex);
    Recordings *const refreshed = refreshedIndex(path, owner);
    if (refreshed == nullptr)
        return std::nullopt;
    Recordings &index = *refreshed;
    const std::optional<Oldest> pick = oldest(index, path, {});
    if (!pick)
        return std::nullopt;
    // The pick came from these files and the lock is still held, so find succeeds.
    return pick->folder->files.find(pick->name)->second.writtenNs;
}

std::optional<QString> RecordingIndex::deleteOldest(const RecordingOwner &owner)
{
    const std::string path = encoded(owner.folder);
    const std::lock_guard lock(m_indexMutex);
    Recordings *const refreshed = refreshedIndex(path, owner);
    if (refreshed == nullptr)
        return std::nullopt;
    Recordings &index = *refreshed;
    std::unordered_set<std::string> skip;
    std::set<std::pair<dev_t, ino_t>> open;
    bool openKnown = false;
    // Every round deletes the pick or takes it out of the running (gone from disk, re-dated or
    // held open), so the loop ends.
    while (const std::optional<Oldest> pick = oldest(index, path, skip)) {
        Folder &folder = *pick->folder;
        const std::string file = pick->directory + '/' + pick->name;
        struct stat status {
        };
        if (stat(file.c_str(), &status) != 0) {
            // Gone from disk: forget it and pick again.
            folder.files.erase(pick->name);
            continue;
        }
        Entry &entry = folder.files.find(pick->name)->second;
        if (nanoseconds(status.st_mtim) != entry.writtenNs) {
            // Re-dated instead of deleted: the next oldest() places it by its new time.
            entry.writtenNs = nanoseconds(status.st_mtim); // written again: re-sort
            continue;
        }
        if (!openKnown) {
            // /proc is read once per call, and only once a candidate has passed the other checks.
            open = filesOpenInThisProcess();
            openKnown = true;
        }
        if (open.contains({status.st_dev, status.st_ino})) {
            skip.insert(pick->relative); // a control is still writing it
            continue;
        }
        // A file that cannot be deleted stays the oldest, and the next pass tries it again.
        struct stat before {
        };
        // True when nothing but the index's own listing has changed the folder.
        const bool unchanged = stat(pick->directory.c_str(), &before) == 0 &&
                               nanoseconds(before.st_mtim) == folder.changedNs;
        // The entry stays, so the file is picked again next time.
        if (::unlink(file.c_str()) != 0)
            return std::nullopt;
        folder.files.erase(pick->name);
        // Our own deletion need not cost a listing at the next pass when nothing else changed
        // the folder since it was listed.
        struct stat after {
        };
        if (unchanged && stat(pick->directory.c_str(), &after) == 0)
            folder.changedNs = nanoseconds(after.st_mtim);
        return QFile::decodeName(pick->relative.c_str());
    }
    // No file left that may be deleted.
    return std::nullopt;
}
