// SPDX-License-Identifier: MIT
#pragma once

#include "RecordDialog.h"

#include <QByteArray>

namespace tavlin
{

// "Save Current Picture As...": asks for a file name and writes the current picture there.
class SavePictureDialog
{
public:
    enum Result { kCancelled = -1, kWritten = 0, kFailed = 1 };

    // Asks through `saveFile` (the standard save dialog by default) and writes `picture`.
    // A file that cannot be made or written gives kFailed and no message. The picture is taken
    // by value: the control that holds it may be destroyed while the question is open.
    static int Run(QWidget *parent, QByteArray picture,
                   const RecordDialog::SaveFileFn &saveFile = {});
    // Creates `fileName` anew with the picture, its first APP1 marker saved as APP7 the way
    // recorded pictures are. An empty picture gives an empty file.
    static int Write(const QString &fileName, const QByteArray &picture);
};

} // namespace tavlin
