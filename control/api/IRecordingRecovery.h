// SPDX-License-Identifier: MIT
#pragma once

// Crash recovery of recordings, offered by the tavlin plugin to its hosts. Header only: a
// host reaches it through VistrelLoader::recovery() and never links tavlin.

#include <QString>
#include <QtPlugin>

namespace tavlin
{

// Recordings in progress live as hidden partial files in their folder until they are
// complete; a crash (of the program or the machine) leaves them behind. recoverFolder turns
// each one into a playable AVI file under its final name: the recording's prefix, "_", the
// time stamp of its last picture, ".avi", holding every complete picture and the sound
// recorded with them. A partial file that a live recording (in this process or another)
// still writes is locked by its writer and left alone.
//
// Call it on any thread, typically once per recording folder at start-up, before the
// controls record into that folder. It does disk work proportional to the files recovered.
class IRecordingRecovery
{
public:
    IRecordingRecovery(const IRecordingRecovery &) = delete;
    IRecordingRecovery &operator=(const IRecordingRecovery &) = delete;
    virtual ~IRecordingRecovery() = default;

    // Returns how many files were recovered, or -1 when the folder cannot be read (`error`,
    // when given, then says why). A partial file that cannot be recovered now (a full disk)
    // stays for a later call and is named in `error`; the others are recovered all the same.
    virtual int recoverFolder(const QString &folder, QString *error) = 0;

protected:
    IRecordingRecovery() = default;
};

} // namespace tavlin

#define TAVLIN_RECORDING_RECOVERY_IID "org.varnex.tavlin.IRecordingRecovery/1"
Q_DECLARE_INTERFACE(tavlin::IRecordingRecovery, TAVLIN_RECORDING_RECOVERY_IID)
