// SPDX-License-Identifier: MIT
// Any text as a SCHEDULE value: the parse must not crash, and the items it keeps must write out
// and read back unchanged.
#include "ScheduleList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ScheduleList::ParseResult result = ScheduleList::parse(text);
    if (result.items.size() > std::size_t(ScheduleList::kMaxItems))
        std::abort();
    const ScheduleList::ParseResult again = ScheduleList::parse(ScheduleList::format(result.items));
    if (!again.ok || again.items != result.items)
        std::abort();
    return 0;
}
