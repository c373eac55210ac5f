// SPDX-License-Identifier: MIT
#include "CookieStore.h"

#include "CameraUrl.h"

#include <QStandardPaths>

// Values are plain ASCII digits and URLs: no character conversion needed.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <vector>

namespace tavlin
{

CookieStore::CookieStore(std::string filePath) : m_filePath(std::move(filePath)) {}

std::string CookieStore::DefaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QStringLiteral("/tavlin/cookies.ini")).toStdString();
}

std::string CookieStore::CookieKey(std::string_view url)
{
    return urlWithoutUserPart(url);
}

// Each call reloads the file, so values written by another store or process are seen; an
// unreadable file or a URL with no entries gives nullopt.
std::optional<std::string> CookieStore::CookieText(std::string_view url) const
{
    CSimpleIniA ini;
    if (ini.LoadFile(m_filePath.c_str()) < 0)
        return std::nullopt;
    const std::string section = CookieKey(url);
    CSimpleIniA::TNamesDepend keys;
    if (!ini.GetAllKeys(section.c_str(), keys) || keys.empty())
        return std::nullopt;
    // Sorting by load order makes the text follow the order the names first appeared in the file,
    // so "Audio" stays ahead of "AudioFormat" for ParseAudioCookies.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::string text;
    for (const auto &key : keys) {
        if (!text.empty())
            text += "; ";
        text += key.pItem;
        text += '=';
        text += ini.GetValue(section.c_str(), key.pItem, "");
    }
    return text;
}

bool CookieStore::SetCookie(std::string_view url, const std::string &name, std::string_view data)
{
    // Keeps only the part before the first ";": "1; expires=..." stores "1", while data without a
    // ";" is kept whole.
    const std::string value(data.substr(0, data.find(';')));
    CSimpleIniA ini;
    // A failed load is ignored, so a missing file starts an empty store.
    ini.LoadFile(m_filePath.c_str()); // a missing file starts empty
    const std::string section = CookieKey(url);
    ini.SetValue(section.c_str(), name.c_str(), value.c_str());
    std::error_code ec;
    const std::filesystem::path path(m_filePath);
    // A folder that cannot be created is not reported here; the failing save below returns false
    // instead.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    return ini.SaveFile(m_filePath.c_str()) >= 0;
}

AudioCookies ParseAudioCookies(std::string_view cookieText)
{
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : cookieText) {
        // Empty pieces are skipped, so "Audio=1; AudioFormat=0" yields "Audio", "1", "
        // AudioFormat", "0", giving flags 1 and 0.
        if (c == '=' || c == ';' || c == '\n') {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    const auto flag = [&](size_t index) -> int32_t {
        if (index >= tokens.size())
            return 0;
        // atoi gives 0 for text that is not a number.
        const int value = std::atoi(tokens[index].c_str());
        return value == 0 || value == 1 ? value : 0;
    };
    return {flag(1), flag(3)};
}

} // namespace tavlin
