// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

namespace tavlin
{

// The values of the control's properties, each with the value a new control starts with.
// Plain data: the control checks and applies a put, then stores the value here; what a value
// means is said where the property is listed (VistrelMembers.h).
//
// Window thread, except the atomics, which the stream worker reads (and puts, for showText).
struct VistrelState {
    uint32_t backColor = 0;
    QString url;
    int32_t rotate = 0;
    int32_t open = -1; // 1 open, 0 closed, -1 not known
    int32_t quality = -1;
    int32_t resolution = -1;
    std::array<int32_t, 5> image{-1, -1, -1, -1, -1}; // by Vistrel::ImageValue
    int32_t userCheck = -1;
    int32_t motionDetect = -1;
    // The last Avi and AutoFrame put, for the audio thread's hand-off of blocks; the recorder
    // keeps the recording state (it also stops by itself).
    int32_t avi = 0;
    int32_t download = 0; // the value put, read back while JPEG recording runs
    QString camName;
    std::atomic<int32_t> showText{0}; // the session's worker puts it too
    int32_t autoFrame = 1;
    int32_t frequency = -1;
    int32_t audio = 0;
    int32_t audioFormat = 0; // 0 PCM, 1 ADPCM
    uint32_t fontColor = 0x0000FF00u;
    int32_t statusBarCtrl = 1;
    int32_t dateFormat = 0;
    int32_t timeFormat = 0;
    int32_t serverAudio = 0;
    bool decodeAtShownSize = false;
    bool decodeInBackground = false;
    bool fitOverlayText = false;
    // WriteInBackground; the stream worker reads it.
    std::atomic<bool> writeInBackground{false};
    QString exStatusText;
    int32_t cameraKind = 0;
    int32_t rtspTransport = 0;
};

} // namespace tavlin
