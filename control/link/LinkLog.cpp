// SPDX-License-Identifier: MIT
#include "LinkLog.h"

Q_LOGGING_CATEGORY(lcLink, "tavlin.link")
