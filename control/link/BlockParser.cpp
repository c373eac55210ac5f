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

void BlockParser::StartBlock()
{
    m_filled = 0;
    m_statusDone = false;
    m_frameDone = false;
    m_marker = nullptr;
    m_markerSearchFrom = 0;
    m_endSearchFrom = 0;
}

void BlockParser::StartStream()
{
    m_status.ResetCarry();
    m_frames.Reset();
    StartBlock();
}

BlockParser::Result BlockParser::Arrived(size_t size, int32_t exStatusEnd)
{
    Result result;
    if (size == 0)
        return result;
    // One length for the whole block, as Feed reads it once per block.
    if (m_filled == 0)
        m_blockExStatusEnd = exStatusEnd;
    m_filled += size;
    const uint8_t *block = m_block.data();

    size_t statusEnd = 0;
    if (!m_statusDone) {
        if (m_marker == nullptr) {
            m_marker = FindStatusMarker(block + m_markerSearchFrom, m_filled - m_markerSearchFrom);
            const size_t tail = StatusPartFinder::kMarker.size() - 1;
            m_markerSearchFrom = m_filled > tail ? m_filled - tail : 0;
        }
        statusEnd = m_status.Peek(block, m_filled, m_blockExStatusEnd, m_marker);
        m_statusDone = statusEnd > 0;
        result.status = m_statusDone;
    }
    size_t frameEnd = 0;
    if (!m_frameDone) {
        const JpegMarkers markers =
            FindJpegMarkers(block + m_endSearchFrom, m_filled - m_endSearchFrom);
        if (markers.end >= 0) {
            const size_t end = m_endSearchFrom + static_cast<size_t>(markers.end);
            m_frameDone = true;
            result.frame = m_frames.CompleteAt(block, end);
            frameEnd = end + 2;
        } else {
            // An FF in the last byte may yet pair with the next one.
            m_endSearchFrom = m_filled - 1;
        }
    }

    if (m_filled == kBlockBytes) {
        // The rest of the block: the carries, the next frame's start, and whatever could
        // only be decided with every byte in.
        const bool status = m_status.Feed(block, kBlockBytes, m_blockExStatusEnd);
        if (!m_statusDone && status) {
            result.status = true;
            statusEnd = kBlockBytes;
        }
        if (!m_frameDone && m_frames.CompleteByCarry(block, kBlockBytes)) {
            result.frame = true;
            frameEnd = kBlockBytes + 1; // the status part of the block comes first
        }
        m_frames.FinishBlock(block, kBlockBytes, FindJpegMarkers(block, kBlockBytes).start);
        StartBlock();
    }
    result.frameFirst = result.frame && result.status && frameEnd < statusEnd;
    return result;
}

} // namespace tavlin
