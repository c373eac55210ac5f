// SPDX-License-Identifier: MIT
// Any text as a camera's answer to the version, capability, time and name queries: the parsers
// read it without crashing and give values within their ranges.
#include "CameraAnswer.h"
#include "CommandAnswers.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char *>(data), size);

    const std::string version = tavlin::CameraVersionFromAnswer(answer);
    if (version.size() > size)
        std::abort();
    (void)tavlin::IsVersion506(version);

    const tavlin::CapabilityInfo capability = tavlin::ParseCapability(answer);
    for (int32_t index = -1; index <= 8; ++index) {
        (void)tavlin::CapabilityHasResolution(capability, index);
        (void)tavlin::CapabilityHasQuality(capability, index);
    }
    (void)tavlin::IsAdministratorAnswer(answer);

    for (const int32_t minutesWest : {-840, 0, 720}) {
        (void)tavlin::CameraTimeFromAnswer(answer, minutesWest);
        (void)tavlin::ClockOffsetFromAnswer(answer, minutesWest, 0);
    }
    if (const auto name = tavlin::CameraNameFromAnswer(answer); name && name->size() > size)
        std::abort();
    (void)tavlin::LeadingDecimal(answer);
    return 0;
}
