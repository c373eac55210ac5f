// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// A condition of FileSysUtil::searchFiles on a file's time. Attribute code 3 is the last write
// time; a condition with another code is ignored. Operators compare the file's time t with
// Value: 0 t = v, 1 t > v, 2 t >= v, 3 t < v, 4 t <= v.
struct FileSearchCondition {
    static constexpr qint16 kLastWriteTime = 3;
    enum Operator : qint16 {
        Equal = 0,
        Greater = 1,
        GreaterOrEqual = 2,
        Less = 3,
        LessOrEqual = 4
    };

    qint16 AttrName = kLastWriteTime;
    qint16 Operator = Equal;
    qint64 Value = 0; // a file time

    bool keeps(qint64 fileTime) const;
};
