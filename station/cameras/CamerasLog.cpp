// SPDX-License-Identifier: MIT
#include "CamerasLog.h"

Q_LOGGING_CATEGORY(lcCameras, "varnex.cameras")
