// SPDX-License-Identifier: MIT
// The events of _IVistrelEvents, one line each, in dispatch order: the sink interface's virtual
// functions and every sink that handles them all (the test container's printer) are expanded
// from this list.
//
// No include guard: a file that needs the list defines VISTREL_EVENT and includes this file,
// which undefines it at the end.
//
//   VISTREL_EVENT(Name, DISPID, (parameters), (the parameters' names))
//
// The order is the sink interface's binary layout: new events go at the end with the next
// DISPID. IVistrel.h checks at compile time that the DISPIDs ascend.

#ifndef VISTREL_EVENT
#define VISTREL_EVENT(Name, dispid, parameters, names)
#endif

// clang-format off

// Answers of the camera commands, as the camera sent them.
VISTREL_EVENT(GetAllUser, 1, (const QString &text), (text))
// Never fired.
VISTREL_EVENT(GetMyself, 2, (const QString &text), (text))
VISTREL_EVENT(GetMail, 3, (const QString &text), (text))
VISTREL_EVENT(GetPPPoE, 4, (const QString &text), (text))
VISTREL_EVENT(GetModem, 5, (const QString &text), (text))
VISTREL_EVENT(GetFtp, 6, (const QString &text), (text))
// The camera saw motion while its motion detection is on.
VISTREL_EVENT(MotionDetect, 7, (), ())
// The panes were set up: 1, 4, 9 or 16 of them.
VISTREL_EVENT(Layout, 8, (int32_t paneCount), (paneCount))
// What the camera reported when it differs from the stored value.
VISTREL_EVENT(Resolution, 9, (int32_t index), (index))
// 1 the camera is open, 0 it is not.
VISTREL_EVENT(Status, 10, (int32_t open), (open))
VISTREL_EVENT(Quality, 11, (int32_t index), (index))
// choice 0 sharpness, 1 hue, 2 saturation, 3 contrast, 4 brightness.
VISTREL_EVENT(ImageTuning, 12, (int32_t choice, int32_t value), (choice, value))
VISTREL_EVENT(UserCheck, 13, (int32_t value), (value))
VISTREL_EVENT(SetMotionDetect, 14, (int32_t value), (value))
VISTREL_EVENT(GetTime, 15, (const QString &text), (text))
VISTREL_EVENT(GetIP, 16, (const QString &text), (text))
VISTREL_EVENT(GetLog, 17, (const QString &text), (text))
// The answer of an ExCmd request: its length in bytes, or -1.
VISTREL_EVENT(ExCmd, 18, (int32_t sizeBytes), (sizeBytes))
// A left press on a picture pane, in pixels from the control's top left corner.
VISTREL_EVENT(ClickImage, 19, (int32_t x, int32_t y), (x, y))
VISTREL_EVENT(Frequency, 20, (int32_t value), (value))
// The watched part of the extended status changed.
VISTREL_EVENT(ExStatus, 21, (const QString &text), (text))
VISTREL_EVENT(CamVer, 22, (const QString &text), (text))
VISTREL_EVENT(GetCamName, 23, (const QString &text), (text))
VISTREL_EVENT(ServerAudio, 24, (int32_t value), (value))
// A recording failed and stopped (only with RecordWarningEvents 1): the warning box's caption
// and text, the text's lines separated by "\n".
VISTREL_EVENT(RecordWarning, 25, (const QString &caption, const QString &text), (caption, text))

// clang-format on

#undef VISTREL_EVENT
