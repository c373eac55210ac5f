// SPDX-License-Identifier: MIT
#include "HttpResult.h"

namespace tavlin
{

bool IsFatalResult(int32_t result)
{
    // AbortedEarly and NotFound are left out, so both count as retryable.
    return result == BadUrl || result == AuthFailed || result == Aborted || result == Busy;
}

} // namespace tavlin
