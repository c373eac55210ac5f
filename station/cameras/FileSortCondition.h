// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The order of FileSysUtil::searchFiles: attribute code 3 sorts by last write time; other codes
// are ignored.
struct FileSortCondition {
    qint16 AttrName = 3;
    bool AscendingOrder = true;
};
