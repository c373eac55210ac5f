// SPDX-License-Identifier: MIT
// Any bytes as the head of a Matroska recording: the length reader reads nothing past them and
// gives either nothing or a length that is not negative.
#include "MatroskaHeaderReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto ms = MatroskaHeaderReader::lengthMs(head);
    if (ms && !(*ms >= 0))
        std::abort();
    return 0;
}
