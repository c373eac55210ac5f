// SPDX-License-Identifier: MIT
#include "CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "varnex.core")
