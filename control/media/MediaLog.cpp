// SPDX-License-Identifier: MIT
#include "MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "tavlin.media")
