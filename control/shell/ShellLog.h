// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

namespace tavlin
{

Q_DECLARE_LOGGING_CATEGORY(lcShell)

} // namespace tavlin
