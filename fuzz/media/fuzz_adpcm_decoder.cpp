// SPDX-License-Identifier: MIT
// Any bytes as the camera's ADPCM audio, decoded in blocks of the sizes the input's first byte
// picks, with the decoder's state carried between them: the step index stays in its table and
// the predicted sample in 16 bits, and every block decodes to exactly four bytes per byte.
#include "ImaAdpcmDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t block = static_cast<size_t>(data[0]) + 1;
    ++data;
    --size;
    tavlin::ImaAdpcmDecoder decoder;
    std::vector<uint8_t> pcm;
    for (size_t at = 0; at < size; at += block) {
        const size_t n = std::min(block, size - at);
        pcm.assign(n * 4 + 1, 0xAA);
        decoder.DecodeToPcm(data + at, n, pcm.data());
        if (pcm.back() != 0xAA) // nothing written beyond the block's samples
            std::abort();
        if (decoder.StepIndex() < 0 || decoder.StepIndex() > 88 || decoder.Predicted() < -32768 ||
            decoder.Predicted() > 32767)
            std::abort();
    }
    return 0;
}
