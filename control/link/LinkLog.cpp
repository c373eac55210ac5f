// SPDX-License-Identifier: MIT
#include "LinkLog.h"

namespace tavlin
{

Q_LOGGING_CATEGORY(lcLink, "tavlin.link")

} // namespace tavlin
