// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes one recorded camera picture (JPEG) with libjpeg-turbo for the built-in player.
// The station does not link the control's media library, so it has this small decoder of its
// own. A damaged, cut-short or oversized picture gives a null image; libjpeg's fatal errors
// never end the program. One decoder per thread.
class JpegPictureDecoder
{
public:
    // Four times the largest picture the cameras send: a damaged header can ask for no more.
    static constexpr qint64 kMaxPixels = 2560LL * 2048LL;

    // Colour pictures as Format_RGB32, grey ones as Format_Grayscale8. With `fit` (the view it
    // is shown in, its shape kept), a picture at least twice as large as it is shown is decoded
    // at a half, a quarter or an eighth of its size (libjpeg's scaled decoding, far cheaper
    // than a decode at full size and a scaling), never smaller than it is shown.
    QImage decode(const QByteArray &jpeg, QSize fit = {}) const;
};
