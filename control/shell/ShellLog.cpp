// SPDX-License-Identifier: MIT
#include "ShellLog.h"

namespace tavlin
{

Q_LOGGING_CATEGORY(lcShell, "tavlin.shell")

} // namespace tavlin
