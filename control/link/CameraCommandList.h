// SPDX-License-Identifier: MIT
// The control's request clients and the camera commands that run on them, one line each, in
// the order of the clients' table. This list is the one place a command is named: the
// RequestClientIndex enum, the command kinds of CommandCore and the methods of CameraCommands
// are all expanded from it.
//
// No include guard: a file that needs the list defines the macros it uses and includes this
// file; the macros it leaves undefined expand to nothing, and all are undefined at the end.
//
//   REQUEST_CLIENT(Client)
//       a client that runs no command of the set (the stream worker's and the session's)
//   CAMERA_COMMAND(Client, Method, Answer, origin, (parameters))
//       CommandStart Method(parameters), run on its client; what its answer becomes
//       (CommandAnswer::Answer) and, for a users answer, the origin told to the host:
//       1 list, 2 delete, 3 set
//   PASS_THROUGH_COMMAND(Client)
//       a command whose request the caller gives whole and waits for (declared by hand)
//
// Every command has a client of its own, so a slow command never holds up another one; the
// clients shared with the stream worker say so.

#ifndef REQUEST_CLIENT
#define REQUEST_CLIENT(Client)
#endif
#ifndef CAMERA_COMMAND
#define CAMERA_COMMAND(Client, Method, Answer, origin, parameters)
#endif
#ifndef PASS_THROUGH_COMMAND
#define PASS_THROUGH_COMMAND(Client)
#endif

// clang-format off

REQUEST_CLIENT(LoginProbe)
// Closes the camera unless the stored open state is 0 (closed), which opens it.
CAMERA_COMMAND(Open, Open, None, 0, (int32_t storedOpenState))
CAMERA_COMMAND(Resolution, Resolution, None, 0, (int32_t index))
CAMERA_COMMAND(Brightness, Brightness, None, 0, (int32_t value))
CAMERA_COMMAND(Contrast, Contrast, None, 0, (int32_t value))
CAMERA_COMMAND(Saturation, Saturation, None, 0, (int32_t value))
CAMERA_COMMAND(Hue, Hue, None, 0, (int32_t value))
CAMERA_COMMAND(Sharpness, Sharpness, None, 0, (int32_t value))
CAMERA_COMMAND(Quality, Quality, None, 0, (int32_t index))
// Users; each answers with the user list.
CAMERA_COMMAND(GetAllUser, GetAllUser, Users, 1, ())
CAMERA_COMMAND(SetUser, SetUser, Users, 3, (const std::string &user, const std::string &password))
CAMERA_COMMAND(DelUser, DelUser, Users, 2, (const std::string &user))
CAMERA_COMMAND(GetMail, GetMail, Mail, 0, ())
CAMERA_COMMAND(SendMail, SendMail, None, 0, (const MailMessage &mail))
CAMERA_COMMAND(SetMail, SetMail, None, 0, (const MailSettings &mail))
CAMERA_COMMAND(SetPPPoE, SetPPPoE, None, 0, (const PPPoESettings &settings))
CAMERA_COMMAND(OpenPPPoE, OpenPPPoE, None, 0, (const PPPoESettings &settings))
CAMERA_COMMAND(ClosePPPoE, ClosePPPoE, None, 0, ())
CAMERA_COMMAND(GetPPPoE, GetPPPoE, PPPoE, 0, ())
CAMERA_COMMAND(SetModem, SetModem, None, 0, (const ModemSettings &settings))
CAMERA_COMMAND(OpenModem, OpenModem, None, 0, (const ModemSettings &settings))
CAMERA_COMMAND(CloseModem, CloseModem, None, 0, ())
CAMERA_COMMAND(GetModem, GetModem, Modem, 0, ())
CAMERA_COMMAND(SetFtp, SetFtp, None, 0, (const FtpSettings &settings))
CAMERA_COMMAND(GetFtp, GetFtp, Ftp, 0, ())
CAMERA_COMMAND(GetLog, GetLog, Log, 0, ())
CAMERA_COMMAND(UserCheck, UserCheck, None, 0, (int32_t value))       // nonzero: on
CAMERA_COMMAND(MotionDetect, MotionDetect, None, 0, (int32_t value)) // nonzero: on
CAMERA_COMMAND(SetTime, SetTime, None, 0, (int32_t secondsSince1970, int32_t timeZoneMinutesWest))
// Any thread: the stream worker starts it too.
CAMERA_COMMAND(GetTime, GetTime, Time, 0, ())
CAMERA_COMMAND(SetIP, SetIP, None, 0, (const IpSettings &settings))
CAMERA_COMMAND(GetIP, GetIP, Ip, 0, ())
PASS_THROUGH_COMMAND(ExCmd)
PASS_THROUGH_COMMAND(JspExCmd)
// Any thread: the stream worker starts it too.
CAMERA_COMMAND(CameraNameQuery, CameraNameQuery, CameraName, 0, ())
// Sets the camera name, then reads it back with the name query.
CAMERA_COMMAND(CamName, CamName, None, 0, (const std::string &name))
CAMERA_COMMAND(Frequency, Frequency, None, 0, (int32_t value)) // 0 outdoor, 1 50 Hz, 2 60 Hz
// Also the audio thread's status request.
REQUEST_CLIENT(StatusProbe)
// The stream worker reads the version on this client at log-in too.
CAMERA_COMMAND(Version, GetCamVersion, Version, 0, ())
REQUEST_CLIENT(Capability)
CAMERA_COMMAND(ServerAudio, ServerAudio, None, 0, (int32_t value)) // nonzero: on
CAMERA_COMMAND(Rotate, Rotate, None, 0, (int32_t mode))

// clang-format on

#undef REQUEST_CLIENT
#undef CAMERA_COMMAND
#undef PASS_THROUGH_COMMAND
