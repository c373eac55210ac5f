// SPDX-License-Identifier: MIT
#include "BlockParser.h"

namespace tavlin
{

BlockParser::Result BlockParser::Feed(const uint8_t *block, size_t size, int32_t exStatusEnd)
{
    Result result;
    result.status = m_status.Feed(block, size, exStatusEnd);
    result.frame = m_frames.Feed(block, size);
    return result;
}

void BlockParser::StartStream()
{
    m_status.ResetCarry();
    m_frames.Reset();
}

} // namespace tavlin
