// SPDX-License-Identifier: MIT
// Any bytes as the cookie file a camera's settings are kept in, and any text as the URL they are
// looked up for (the two are split at the first NUL): reading the file, the cookie text it gives
// and the audio settings read from that text never crash, and the settings are 0 or 1.
#include "CookieStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{

void CheckSettings(const tavlin::AudioCookies &audio)
{
    if ((audio.audioWanted != 0 && audio.audioWanted != 1) ||
        (audio.audioFormat != 0 && audio.audioFormat != 1))
        std::abort();
}

const std::string &FilePath()
{
    static const std::string path = "/tmp/fuzz_cookie_text." + std::to_string(getpid()) + ".ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find('\0');
    const std::string_view file = input.substr(0, split);
    const std::string url(split == std::string_view::npos ? "http://cam:80"
                                                          : input.substr(split + 1));

    CheckSettings(tavlin::ParseAudioCookies(input));
    if (FILE *out = std::fopen(FilePath().c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    const tavlin::CookieStore store(FilePath());
    (void)tavlin::CookieStore::CookieKey(url);
    if (const auto text = store.CookieText(url))
        CheckSettings(tavlin::ParseAudioCookies(*text));
    return 0;
}
