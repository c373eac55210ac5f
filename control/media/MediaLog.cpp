// SPDX-License-Identifier: MIT
#include "MediaLog.h"

namespace tavlin
{

Q_LOGGING_CATEGORY(lcMedia, "tavlin.media")

} // namespace tavlin
