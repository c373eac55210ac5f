// SPDX-License-Identifier: MIT
#pragma once

namespace tavlin
{

// Whether this processor runs AVX2 code; asked once, then remembered. The stream scanners take
// their vector path only when it does, so one build runs on older machines too.
bool HasAvx2();

} // namespace tavlin
