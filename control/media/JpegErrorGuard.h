// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace tavlin::jpegguard
{

// The error manager every decompressor of the control uses: a fatal error jumps back to the
// setjmp of the call that reads the picture instead of ending the program.
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// The library's default fatal exit calls exit(): jump back into the decode instead.
[[noreturn]] inline void FatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings would go to stderr for every damaged camera picture. A picture cut short is treated
// as corrupt: the library would fill its lower part with grey, which looks like a broken camera
// on the screen and like a movement to the motion watch.
inline void EmitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF)
            FatalError(cinfo);
    }
}

inline void OutputMessage(j_common_ptr) {}

// Called between the input steps of a picture, also while a progressive picture's scans are
// read in jpeg_start_decompress.
inline void LimitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegDecoder::kMaxScans)
        FatalError(cinfo);
}

// Puts the handlers above into `err` and makes it `cinfo`'s error manager.
inline void Install(jpeg_decompress_struct &cinfo, ErrorManager &err)
{
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = FatalError;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
}

} // namespace tavlin::jpegguard
