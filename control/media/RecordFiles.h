// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavlin
{

class AviWriter;
struct WriteFaults;

// The file work of capture recording, the same whether it runs on the window thread or on the
// recording's writer thread.

// How the AVI file in progress is to be completed: its rate, and the parts of its name; the
// stamp is asked for only when there is a file to name.
struct AviCloseRequest {
    float rate = 0;
    QString folder;
    QString prefix;
    int filesDone = 0;
    std::function<QString()> stamp;
};

// The folder for the next file of a recording: `folder`, or from file 5001 on its sub-folder
// prefix k (k = files done / 5000), made when missing. False when it cannot be made (errno
// tells why).
bool RecordFolderFor(const QString &folder, const QString &prefix, int filesDone, QString &result);

// Writes a recorded picture as folder[/prefix k]/prefix "_" stamp ".jpg", with its first FF E1
// turned into FF E7. 0 or the errno of the failure; `folderFailed` when the sub-folder could
// not be made.
int WriteRecordedJpeg(const uint8_t *jpeg, size_t size, const QString &folder,
                      const QString &prefix, int filesDone, const QString &stamp,
                      const std::shared_ptr<WriteFaults> &faults, bool &folderFailed);

// Completes the writer's file under folder[/prefix k]/prefix "_" stamp ".avi"; a file without
// pictures is dropped. A full disk still completes the file with the pictures written before it
// filled up. 0 or the errno of the failure (the pictures are then dropped, or left for
// recovery); `folderFailed` when the sub-folder could not be made.
int CloseAviAs(AviWriter &writer, const AviCloseRequest &close, bool &folderFailed);

// True when `prefix` holds none of \ / : * ? " < > | (it must name a file in the folder).
bool IsValidRecordPrefix(const QString &prefix);

// ENOSPC or EDQUOT.
bool IsDiskFullError(int error);

} // namespace tavlin
