// SPDX-License-Identifier: MIT
#include "RecordingIndex.h"

#include "FileSysUtil.h"

#include <QFile>

#include <memory>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int64_t nanoseconds(const struct timespec &ts)
{
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

RecordingIndex &RecordingIndex::instance()
{
    static RecordingIndex index;
    return index;
}

RecordingIndex::~RecordingIndex()
{
    {
        const std::lock_guard lock(m_queueMutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool RecordingIndex::requestDeleteOldest(const QString &folder, const QString &wildcard,
                                         NameFilter accepts, StillNeeded stillNeeded)
{
    std::string key = QFile::encodeName(folder + QLatin1Char('\n') + wildcard).toStdString();
    {
        const std::lock_guard lock(m_queueMutex);
        if (m_stop || !m_waiting.insert(key).second)
            return false;
        m_queue.push_back(
            {folder, wildcard, std::move(accepts), std::move(stillNeeded), std::move(key)});
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return true;
}

void RecordingIndex::run()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        m_waiting.erase(request.key);
        m_busy = true;
        lock.unlock();
        if (!request.stillNeeded || request.stillNeeded())
            deleteOldest(request.folder, request.wildcard, request.accepts);
        request = {}; // the filter's captures go here, not under the lock
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void RecordingIndex::waitUntilIdle()
{
    std::unique_lock lock(m_queueMutex);
    m_idle.wait(lock, [this] { return m_stop || (m_queue.empty() && !m_busy); });
}

void RecordingIndex::clear()
{
    waitUntilIdle();
    const std::lock_guard lock(m_indexMutex);
    m_folders.clear();
}

bool RecordingIndex::refresh(const std::string &folder, Folder &index, const NameFilter &accepts)
{
    struct stat status {
    };
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    const int64_t changed = nanoseconds(status.st_mtim);
    if (changed == index.changedNs)
        return true;
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return false;
    // Names seen before keep their entry; new ones are checked and asked for their status;
    // entries this listing did not see are gone from the folder.
    const uint32_t listing = ++index.listing;
    const int dirFd = dirfd(dir.get());
    while (const struct dirent *entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (const auto known = index.files.find(name); known != index.files.end()) {
            known->second.listing = listing;
            continue;
        }
        if (fnmatch(index.wildcard.c_str(), entry->d_name, FNM_PERIOD) != 0 ||
            (accepts && !accepts(QFile::decodeName(entry->d_name))))
            continue;
        struct stat file {
        };
        if (fstatat(dirFd, entry->d_name, &file, 0) != 0 || !S_ISREG(file.st_mode))
            continue;
        index.files.emplace(std::string(name), Entry{nanoseconds(file.st_mtim), listing});
    }
    std::erase_if(index.files,
                  [listing](const auto &item) { return item.second.listing != listing; });
    index.changedNs = changed;
    return true;
}

std::optional<std::string> RecordingIndex::oldest(const Folder &index,
                                                  const std::unordered_set<std::string> &skip) const
{
    const std::string *best = nullptr;
    int64_t bestTime = 0;
    for (const auto &[name, entry] : index.files) {
        if ((best == nullptr || entry.writtenNs < bestTime) && !skip.contains(name)) {
            best = &name;
            bestTime = entry.writtenNs;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return *best;
}

std::optional<QString> RecordingIndex::deleteOldest(const QString &folder, const QString &wildcard,
                                                    const NameFilter &accepts)
{
    const std::string path = QFile::encodeName(folder).toStdString();
    const std::lock_guard lock(m_indexMutex);
    Folder &index = m_folders[path];
    const std::string pattern = QFile::encodeName(wildcard).toStdString();
    if (index.wildcard != pattern) {
        index = Folder{};
        index.wildcard = pattern;
    }
    if (!refresh(path, index, accepts)) {
        m_folders.erase(path);
        return std::nullopt;
    }
    std::unordered_set<std::string> skip;
    std::unordered_set<std::string> open;
    bool openKnown = false;
    while (const std::optional<std::string> name = oldest(index, skip)) {
        const std::string file = path + '/' + *name;
        struct stat status {
        };
        if (stat(file.c_str(), &status) != 0) {
            index.files.erase(*name);
            continue;
        }
        Entry &entry = index.files.find(*name)->second;
        if (nanoseconds(status.st_mtim) != entry.writtenNs) {
            entry.writtenNs = nanoseconds(status.st_mtim); // written again: re-sort
            continue;
        }
        if (!openKnown) {
            for (const QString &held : FileSysUtil::filesOpenInThisProcess())
                open.insert(QFile::encodeName(held).toStdString());
            openKnown = true;
        }
        if (open.contains(file)) {
            skip.insert(*name); // a control is still writing it
            continue;
        }
        // A file that cannot be deleted stays the oldest, and the next pass tries it again.
        struct stat before {
        };
        const bool unchanged =
            stat(path.c_str(), &before) == 0 && nanoseconds(before.st_mtim) == index.changedNs;
        if (::unlink(file.c_str()) != 0)
            return std::nullopt;
        index.files.erase(*name);
        // Our own deletion need not cost a listing at the next pass when nothing else changed
        // the folder since it was listed.
        struct stat after {
        };
        if (unchanged && stat(path.c_str(), &after) == 0)
            index.changedNs = nanoseconds(after.st_mtim);
        return QFile::decodeName(name->c_str());
    }
    return std::nullopt;
}
