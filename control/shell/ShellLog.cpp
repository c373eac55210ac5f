// SPDX-License-Identifier: MIT
#include "ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "tavlin.shell")
