// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Finds the oldest recording of a folder without reading the whole folder every time. The
// storage manager asks every 5 s for each recording camera, and a folder may hold thousands of
// recordings: a full listing with a status per file costs far more than the window thread can
// spare. The index keeps each folder's names with their write times and lists the folder again
// only when the folder itself changed (a file added or removed), asking the status only of
// names it has not seen. The file it offers is checked on disk before it is given out, so a
// file written again since it was indexed is re-sorted, not deleted early. GUI thread only.
class RecordingIndex
{
public:
    using NameFilter = std::function<bool(const QString &name)>;

    static RecordingIndex &instance();

    // Deletes the oldest file of folder whose name matches the wildcard and the filter and that
    // no one in this process holds open; its name, or nothing when there was none to delete.
    std::optional<QString> deleteOldest(const QString &folder, const QString &wildcard,
                                        const NameFilter &accepts);
    // Forgets every folder (tests).
    void clear() { m_folders.clear(); }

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

    bool refresh(const std::string &folder, Folder &index, const NameFilter &accepts);
    std::optional<std::string> oldest(const Folder &index,
                                      const std::unordered_set<std::string> &skip) const;

    std::unordered_map<std::string, Folder> m_folders;
};
