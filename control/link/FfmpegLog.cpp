// SPDX-License-Identifier: MIT
#include "FfmpegLog.h"

#include "LinkLog.h"
#include "UrlRedaction.h"

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cctype>
#include <cstdarg>
#include <mutex>

namespace tavlin
{
namespace
{

bool IsSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Where a URL inside free text ends: FFmpeg quotes URLs with '' or "" or ends them at a blank.
bool EndsUrl(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '"' || c == '<' ||
           c == '>';
}

void Callback(void *avcl, int level, const char *format, va_list args)
{
    if (level > AV_LOG_INFO)
        return;
    // FFmpeg logs from the threads of every control at once; each call formats on its own stack.
    std::array<char, 1024> line{};
    int printPrefix = 1;
    av_log_format_line2(avcl, level, format, args, line.data(), static_cast<int>(line.size()),
                        &printPrefix);
    std::string text = FfmpegLog::Redact(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return;
    // A broken stream repeats one complaint for every picture: said once per thread until
    // another line comes.
    thread_local std::string previous;
    if (text == previous)
        return;
    previous = text;
    if (level <= AV_LOG_WARNING)
        qCWarning(lcLink, "ffmpeg: %s", text.c_str());
    else
        qCDebug(lcLink, "ffmpeg: %s", text.c_str());
}

} // namespace

void FfmpegLog::Install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(Callback); });
}

std::string FfmpegLog::Redact(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    for (size_t mark = text.find("://"); mark != std::string_view::npos;
         mark = text.find("://", mark + 3)) {
        if (mark < done)
            continue;
        size_t begin = mark;
        while (begin > done && IsSchemeChar(text[begin - 1]))
            --begin;
        size_t end = mark + 3;
        while (end < text.size() && !EndsUrl(text[end]))
            ++end;
        out.append(text.substr(done, begin - done));
        out.append(RedactUrl(text.substr(begin, end - begin)));
        done = end;
    }
    out.append(text.substr(done));
    return out;
}

} // namespace tavlin
