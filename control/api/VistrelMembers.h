// SPDX-License-Identifier: MIT
// The members of IVistrel, one line each, in dispatch order. This list is the one place a
// member is named: the interface's virtual functions, the control's overrides, the late-bound
// table by name and the member constants are all expanded from it.
//
// No include guard: a file that needs the list defines the macros it uses and includes this
// file; the macros it leaves undefined expand to nothing, and all are undefined at the end.
//
//   VISTREL_PROPERTY(Name, DISPID, Type, value)            get_Name(Type *), then put_Name
//   VISTREL_PROPERTY_PUT_FIRST(Name, DISPID, Type, value)  put_Name, then get_Name(Type *)
//   VISTREL_PROPERTY_PUT_ONLY(Name, DISPID, Type, value)   put_Name only
//   VISTREL_METHOD(Name, DISPID, (parameters))
//
// A property's put takes an integer or colour by value and a text as const QString &
// (PropertyArg in IVistrel.h). Integers are int32_t, colours uint32_t OLE colours.
//
// The order is the interface's binary layout: hosts built against an older list call the
// control through it. New members go at the end with the next DISPID; nothing is ever moved,
// renamed or retyped. IVistrel.h checks at compile time that the DISPIDs ascend.

#ifndef VISTREL_PROPERTY
#define VISTREL_PROPERTY(Name, dispid, Type, value)
#endif
#ifndef VISTREL_PROPERTY_PUT_FIRST
#define VISTREL_PROPERTY_PUT_FIRST(Name, dispid, Type, value)
#endif
#ifndef VISTREL_PROPERTY_PUT_ONLY
#define VISTREL_PROPERTY_PUT_ONLY(Name, dispid, Type, value)
#endif
#ifndef VISTREL_METHOD
#define VISTREL_METHOD(Name, dispid, parameters)
#endif

// clang-format off

// The stock background colour, persisted with the control's state.
VISTREL_PROPERTY_PUT_FIRST(BackColor, -501, uint32_t, oleColor)
// The control's width in pixels; a put sizes it to width x 3/4 (plus the status bar).
VISTREL_PROPERTY(CamWidth, 1, int32_t, pixels)
// Accepted and ignored.
VISTREL_PROPERTY_PUT_ONLY(CamHeight, 2, int32_t, pixels)
// The camera's address; a put connects, an empty one disconnects.
VISTREL_PROPERTY(URL, 3, QString, url)
// get: the number of panes (1, 4, 9, 16); put: n for n x n panes (1..4).
VISTREL_PROPERTY(Layout, 4, int32_t, count)
VISTREL_PROPERTY(ShowIntervalTime, 5, int32_t, ms)
VISTREL_PROPERTY(ReconnectTryNum, 6, int32_t, count)
VISTREL_PROPERTY(ReconnectTryTime, 7, int32_t, seconds)
// JPEG pictures a recording keeps; -1 for no limit.
VISTREL_PROPERTY(DownloadNum, 8, int32_t, count)
VISTREL_PROPERTY(Rotate, 9, int32_t, mode)
VISTREL_PROPERTY(DownloadPath, 10, QString, path)
VISTREL_PROPERTY(DownloadPrefix, 11, QString, prefix)
VISTREL_PROPERTY(AviFrame, 12, int32_t, framesPerSecond)
VISTREL_PROPERTY(AviPath, 13, QString, path)
VISTREL_METHOD(GetAllUser, 14, ())
VISTREL_METHOD(SetUser, 15, (const QString &user, const QString &password))
VISTREL_METHOD(DelUser, 16, (const QString &user))
// The log-in answer; S_FALSE while the user level is not known.
VISTREL_METHOD(GetMyself, 17, (QString *answer))
VISTREL_METHOD(GetMail, 18, ())
VISTREL_METHOD(SendMail, 19, (const QString &mailServer, const QString &sender,
                              const QString &receiver, const QString &subject,
                              const QString &content, const QString &attachFile,
                              const QString &password, int32_t check))
VISTREL_METHOD(SetMail, 20, (const QString &mailServer, const QString &sender,
                             const QString &receiver, const QString &password, int32_t checkFlag,
                             int32_t enable))
// 1 open, 0 closed, -1 not known.
VISTREL_PROPERTY(Open, 21, int32_t, state)
VISTREL_PROPERTY(Quality, 22, int32_t, index)
VISTREL_PROPERTY(Resolution, 23, int32_t, index)
VISTREL_METHOD(SetPPPoE, 24, (const QString &user, const QString &password, int32_t enableMail,
                              const QString &mailServer, const QString &sender,
                              const QString &receiver, const QString &mailPass,
                              int32_t checkFlag))
VISTREL_METHOD(OpenPPPoE, 25, (const QString &user, const QString &password, int32_t enableMail,
                               const QString &mailServer, const QString &sender,
                               const QString &receiver, const QString &mailPass,
                               int32_t checkFlag))
VISTREL_METHOD(ClosePPPoE, 26, ())
VISTREL_METHOD(GetPPPoE, 27, ())
VISTREL_METHOD(SetModem, 28, (const QString &user, const QString &password,
                              const QString &phoneNumber))
VISTREL_METHOD(OpenModem, 29, (const QString &user, const QString &password,
                               const QString &phoneNumber))
VISTREL_METHOD(CloseModem, 30, ())
VISTREL_METHOD(GetModem, 31, ())
VISTREL_METHOD(SetFtp, 32, (const QString &server, const QString &user, const QString &password,
                            const QString &account, const QString &uploadPath, int32_t enable))
VISTREL_METHOD(GetFtp, 33, ())
// The five image values: -1 (not known) to 255.
VISTREL_PROPERTY(Brightness, 34, int32_t, value)
VISTREL_PROPERTY(Contrast, 35, int32_t, value)
VISTREL_PROPERTY(Saturation, 36, int32_t, value)
VISTREL_PROPERTY(Hue, 37, int32_t, value)
VISTREL_PROPERTY(Sharpness, 38, int32_t, value)
// JPEG recording; reads back the value put.
VISTREL_PROPERTY(Download, 39, int32_t, on)
VISTREL_METHOD(GetLog, 40, ())
VISTREL_PROPERTY(UserCheck, 41, int32_t, value)
VISTREL_PROPERTY(MotionDetect, 42, int32_t, value)
// Pictures an AVI file holds, 1..9999.
VISTREL_PROPERTY(JpgNumInAvi, 43, int32_t, count)
VISTREL_PROPERTY(AviPre, 44, QString, prefix)
VISTREL_METHOD(SetTime, 45, (int32_t timeOffset, int32_t timeZone))
VISTREL_METHOD(GetTime, 46, ())
VISTREL_METHOD(SetIP, 47, (int32_t dhcp, const QString &ip, const QString &netmask,
                           const QString &gateway, const QString &dns0, const QString &dns1,
                           const QString &dns2))
VISTREL_METHOD(GetIP, 48, ())
// AVI recording.
VISTREL_PROPERTY(Avi, 49, int32_t, on)
// reqBuf receives the answer bytes (nullptr: S_FALSE, *bufSize -1); bufSize the length or -1.
VISTREL_METHOD(ExCmd, 50, (const QString &request, QByteArray *reqBuf, int32_t *bufSize))
VISTREL_PROPERTY(CamName, 51, QString, name)
// The overlay text: -1 to 4.
VISTREL_PROPERTY(ShowText, 52, int32_t, mode)
VISTREL_METHOD(JspExCmd, 53, (const QString &request, QString *answer))
// Recording limits in the operator's units.
VISTREL_PROPERTY(DownloadTime, 54, int32_t, seconds)
VISTREL_PROPERTY(DownloadSize, 55, int32_t, kbytes)
VISTREL_PROPERTY(AviTotalSize, 56, int32_t, kbytes)
VISTREL_PROPERTY(AviTotalTime, 57, int32_t, seconds)
VISTREL_PROPERTY(DownType, 58, int32_t, type)
VISTREL_PROPERTY(DownAviType, 59, int32_t, type)
VISTREL_PROPERTY(SaveIntervalNum, 60, int32_t, count)
VISTREL_PROPERTY(AviDownNum, 61, int32_t, count)
VISTREL_PROPERTY(AutoFrame, 62, int32_t, on)
VISTREL_PROPERTY(AviSaveIntervalNum, 63, int32_t, count)
VISTREL_PROPERTY(Frequency, 64, int32_t, value)
VISTREL_PROPERTY(Audio, 65, int32_t, on)
// "Pcm" or "Adpcm".
VISTREL_PROPERTY(AudioFormat, 66, QString, format)
VISTREL_METHOD(SaveCurrentJpg, 67, (const QString &fileName))
// The watched extended status range: 1 <= start <= end <= 50, or 0, 0 to clear it.
VISTREL_METHOD(SetExStatus, 68, (int32_t start, int32_t end))
// choice 0: the start of the range, 1: its end.
VISTREL_METHOD(GetExStatus, 69, (int32_t choice, int32_t *value))
VISTREL_METHOD(GetCamVersion, 70, ())
VISTREL_METHOD(DelMenu, 71, (int32_t menu, int32_t submenu))
VISTREL_METHOD(RecordDialog, 72, ())
VISTREL_METHOD(SaveCurJpgDlg, 73, ())
// The overlay text's colour.
VISTREL_PROPERTY(FontColor, 74, uint32_t, oleColor)
VISTREL_PROPERTY(StatusBarCtrl, 75, int32_t, mode)
VISTREL_PROPERTY(DateFormat, 76, int32_t, format)
VISTREL_PROPERTY(TimeFormat, 77, int32_t, format)
VISTREL_PROPERTY(ServerAudio, 78, int32_t, on)

// Members for hosts that run many controls. Each is off until the host asks for it.

// 1: a URL put returns at once (S_OK for a URL the control accepts) and the status probe runs
// on the control's worker, where a failed probe counts as a retry under ReconnectTryNum /
// ReconnectTryTime; the outcome shows in the status panes. 0 (default): the put waits for the
// probe (up to about 5 s) and answers S_FALSE when it fails.
VISTREL_PROPERTY(ConnectInBackground, 79, int32_t, on)
// 1: each picture is decoded at the smallest DCT scale (1/2, 1/4, 1/8 of its size) that still
// covers the pane showing it, full size where the pane needs it; much cheaper for the small
// panes of a grid. 0 (default): every picture is decoded at full size.
VISTREL_PROPERTY(DecodeAtShownSize, 80, int32_t, on)
// Asks the control to stop everything it runs (stop flags set, requests aborted) and returns at
// once without waiting. A host stopping many controls calls this on each, then destroys them:
// the destructions find their threads ended or ending. The control stays usable; a later URL
// put connects afresh.
VISTREL_METHOD(RequestStop, 81, ())
// 1: the control's stream worker decodes each picture it hands over for display (only while the
// pane that shows it is on screen, at the size DecodeAtShownSize asks for), and the control's
// window thread only stores and paints it; the window thread stays free for the host when it
// runs many controls. 0 (default): pictures are decoded on the window thread. Either way
// recording and the host get the picture's JPEG bytes.
VISTREL_PROPERTY(DecodeInBackground, 82, int32_t, on)
// 1: every complete picture the camera sends goes to the recordings (JPEG series and AVI), in
// the order it came and as received, whether or not ShowIntervalTime lets it be shown; the
// interval, limits and measured rate of each kind count them all. ShowIntervalTime then decides
// only what is decoded and painted, and the pictures not shown are never decoded. 0 (default):
// only the pictures shown are recorded.
VISTREL_PROPERTY(RecordEveryPicture, 83, int32_t, on)
// 1: the recordings' files are written by a writer thread of the control's own, with a bounded
// queue, so a slow or hung recording disk never holds up the window thread (nor, with
// RecordEveryPicture, the stream: the pictures not shown go to the writer without passing the
// window thread). Files, names, order of pictures and warnings are as without it; while the
// disk does not keep up, pictures are dropped rather than waited for; destroying the control
// waits at most 3 s for the disk (from RequestStop on, for a host that stops many). 0
// (default): files are written on the window thread.
VISTREL_PROPERTY(WriteInBackground, 84, int32_t, on)
// 1: a recording that fails (a full or read-only disk, a missing folder, a bad prefix) is
// reported through the RecordWarning event instead of a warning box, so a host that runs
// unattended keeps its own list and no boxes pile up. 0 (default): the warning box, at most
// one open per caption and text.
VISTREL_PROPERTY(RecordWarningEvents, 85, int32_t, on)
// 1: an overlay text wider than its pane is drawn smaller, keeping its proportions, so that all
// of it shows in the pane. 0 (default): the text keeps its size and the pane's edge cuts it.
VISTREL_PROPERTY(FitOverlayText, 86, int32_t, on)
// The pictures this control has received from its camera since it was created, counted whether
// or not a pane shows them and wrapping from 2147483647 to 0. A host that compares two readings
// learns whether pictures still arrive, without an event for every picture.
VISTREL_METHOD(GetPicturesReceived, 87, (int32_t *count))
// Pre-record, 0 to 600 seconds. Above 0: while no AVI recording runs, the control keeps the
// pictures it would record (as received, never decoded; with RecordEveryPicture all of them)
// and, with AutoFrame, their sound, for that many seconds; an AVI recording started while it
// is above 0 (Avi put to 1, or the recording dialog) begins with them, in order, and its
// file's rate counts them. Its limits (AviDownNum, AviTotalSize, AviTotalTime) count from the
// start, so the kept pictures come on top; JPEG series never use them. Putting 0 drops what is
// kept: a host that starts one recording without them (an operator's own start) puts 0, puts
// Avi 1, and puts its value back, since nothing is kept while a recording runs. 0 (default):
// nothing is kept, and a recording begins with the next picture.
VISTREL_PROPERTY(PreRecordSeconds, 88, int32_t, seconds)
// The most that pre-record keeps, in bytes of pictures and sound (0 and above, default 8 MiB,
// 8388608); beyond it the oldest go first, whatever PreRecordSeconds allows.
VISTREL_PROPERTY(PreRecordBytes, 89, int32_t, bytes)
// The kind of camera `URL` names, read when URL is put: 0 (default) the camera family this
// control was made for; 1 an MJPEG-over-HTTP camera; 2 an RTSP camera. For 1 and 2, URL is the
// camera's full stream address with its path.
VISTREL_PROPERTY(CameraKind, 90, int32_t, kind)
// For cameras that do not report motion: 1..100 (sensitivity, 100 the most sensitive) makes
// the control watch the camera's pictures itself, also while no pane shows them, and fire
// MotionDetect once at the start of each movement it sees (after two changed comparisons, at
// most ten a second; a movement ends after 2 s without change), as for the camera's own motion
// reports, which still arrive as before. Light noise and light that changes over the whole
// picture are not movement. 0 (default): the camera's reports only. Other values: S_FALSE.
VISTREL_PROPERTY(SoftwareMotion, 91, int32_t, sensitivity)
// How an RTSP camera (CameraKind 2) sends its packets, read when URL is put: 0 (default)
// interleaved in the RTSP connection (TCP), which passes firewalls and loses nothing; 1 over
// UDP, which some older cameras need.
VISTREL_PROPERTY(RtspTransport, 92, int32_t, transport)

// clang-format on

#undef VISTREL_PROPERTY
#undef VISTREL_PROPERTY_PUT_FIRST
#undef VISTREL_PROPERTY_PUT_ONLY
#undef VISTREL_METHOD
