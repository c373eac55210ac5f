// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

namespace tavlin
{

// Turns the recordings that a crash (of the program or of the machine) left unfinished in a
// folder into playable AVI files: every complete picture and the sound recorded with them,
// headers and index rebuilt from the chunks. The file gets the recording's prefix and the
// time stamp of its last picture, like a file closed normally.
//
// A file that a writer (in this process or another) still holds is locked and left alone;
// so is a copy still in progress. Leftovers that hold nothing (an empty file, a companion
// without its file, an abandoned copy) are removed.
class AviRecovery
{
public:
    // Returns how many files were recovered, or -1 when the folder cannot be read. A file
    // that cannot be recovered now (a full disk) stays for a later try; `error` then tells
    // which and why, and the others are recovered all the same.
    static int RecoverFolder(const QString &folder, QString *error);

    // One ".part" file: 1 recovered, 0 nothing to do (held by a writer, or empty and removed),
    // -1 failed (`error` says why).
    static int RecoverPart(const std::string &partPath, QString *error);
};

} // namespace tavlin
