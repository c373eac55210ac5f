// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The numbers of the language file's texts (etc/lang_str.ini, section [Default]), each named
// once: short texts ("<n>S") as LangText::kName, messages ("<n>M") as LangMessage::kName. Each
// list is kept in the file's order; a test checks both against the shipped file, both ways.
// Numbers run consecutively where the code counts on it: months, week days.

// clang-format off
#define VARNEX_LANG_TEXTS(X)                                                                      \
    X(Camera, 1)                                                                                  \
    X(AppConfiguration, 2)                                                                        \
    X(CameraWebConfiguration, 3)                                                                  \
    X(MotionDetected, 4)                                                                          \
    X(Motion, 5)                                                                                  \
    X(Sensor, 6)                                                                                  \
    X(Manual, 7)                                                                                  \
    X(Ip, 8)                                                                                      \
    X(Port, 9)                                                                                    \
    X(LoginId, 10)                                                                                \
    X(Password, 11)                                                                               \
    X(Login, 12)                                                                                  \
    X(Unlock, 13)                                                                                 \
    X(Import, 14)                                                                                 \
    X(Export, 15)                                                                                 \
    X(ConfigurationFiles, 16)                                                                     \
    X(InitialViewerLayout, 17)                                                                    \
    X(Select, 18)                                                                                 \
    X(Layout1, 19)                                                                                \
    X(Layout4, 20)                                                                                \
    X(Layout6, 21)                                                                                \
    X(Layout9, 22)                                                                                \
    X(Layout13, 23)                                                                               \
    X(Layout16, 24)                                                                               \
    X(FullScreen, 25)                                                                             \
    X(Lock, 26)                                                                                   \
    X(ContinuousRecording, 27)                                                                    \
    X(AutoRecording, 28)                                                                          \
    X(Add, 29)                                                                                    \
    X(Modify, 30)                                                                                 \
    X(Remove, 31)                                                                                 \
    X(Snapshot, 34)                                                                               \
    X(StartStopRecording, 35)                                                                     \
    X(Playback, 36)                                                                               \
    X(Rotate180, 37)                                                                              \
    X(Minimize, 38)                                                                               \
    X(SelectFolder, 41)                                                                           \
    X(File, 42)                                                                                   \
    X(StartTime, 43)                                                                              \
    X(EndTime, 44)                                                                                \
    X(AllCameras, 45)                                                                             \
    X(VideoPath, 46)                                                                              \
    X(RecordingFrameRate, 47)                                                                     \
    X(RecordingFrameCount, 48)                                                                    \
    X(Application, 49)                                                                            \
    X(Scheduling, 50)                                                                             \
    X(User, 51)                                                                                   \
    X(ChangePassword, 52)                                                                         \
    X(Reconnect, 53)                                                                              \
    X(Length, 54)                                                                                 \
    X(Duration, 55)                                                                               \
    X(EveryDay, 56)                                                                               \
    X(ScheduleItems, 57)                                                                          \
    X(AllAudioOff, 58)                                                                            \
    X(SnapshotPath, 59)                                                                           \
    X(FreeSpaceAlertPercent, 60)                                                                  \
    X(FreeSpaceAlertMb, 61)                                                                       \
    X(MaxEvents, 62)                                                                              \
    X(StarForAll, 63)                                                                             \
    X(January, 64)                                                                                \
    X(February, 65)                                                                               \
    X(March, 66)                                                                                  \
    X(April, 67)                                                                                  \
    X(May, 68)                                                                                    \
    X(June, 69)                                                                                   \
    X(July, 70)                                                                                   \
    X(August, 71)                                                                                 \
    X(September, 72)                                                                              \
    X(October, 73)                                                                                \
    X(November, 74)                                                                               \
    X(December, 75)                                                                               \
    X(Sunday, 76)                                                                                 \
    X(Monday, 77)                                                                                 \
    X(Tuesday, 78)                                                                                \
    X(Wednesday, 79)                                                                              \
    X(Thursday, 80)                                                                               \
    X(Friday, 81)                                                                                 \
    X(Saturday, 82)                                                                               \
    X(Hour, 83)                                                                                   \
    X(Minute, 84)                                                                                 \
    X(Month, 85)                                                                                  \
    X(Day, 86)                                                                                    \
    X(WeekDay, 87)                                                                                \
    X(Alerts, 88)                                                                                 \
    X(MotionDetection, 89)                                                                        \
    X(Lost, 90)                                                                                   \
    X(Back, 91)                                                                                   \
    X(CameraLostAfter, 92)                                                                        \
    X(DaysLeftAtRate, 93)                                                                         \
    X(KeepsDaysOfRecordings, 94)                                                                  \
    X(NotFillingUp, 95)                                                                           \
    X(MeasuringFillRate, 96)                                                                      \
    X(ForecastAlertDays, 97)                                                                      \
    X(PreRecordSeconds, 98)                                                                       \
    X(PreRecordHint, 99)                                                                          \
    X(CameraType, 100)                                                                            \
    X(StreamAddress, 101)                                                                         \
    X(PushStreamCamera, 102)                                                                      \
    X(MjpegOverHttp, 103)                                                                         \
    X(RtspCamera, 104)                                                                            \
    X(StreamAddressHint, 105)                                                                     \
    X(SoftwareMotion, 115)                                                                        \
    X(SoftwareMotionHint, 116)                                                                    \
    X(Timeline, 120)                                                                              \
    X(Play, 140)                                                                                  \
    X(Pause, 141)                                                                                 \
    X(PreviousPicture, 142)                                                                       \
    X(NextPicture, 143)                                                                           \
    X(ExportFrom, 145)                                                                            \
    X(ExportTo, 146)                                                                              \
    X(ExportEllipsis, 147)                                                                        \
    X(AviFiles, 148)                                                                              \
    X(MatroskaFiles, 155)

// Message numbers form their own series beside the text numbers: X(LoginFailed, 4) names key "4M",
// while text 4 is key "4S", so the two lists may reuse a number. Within one list, a number named
// twice would make two names read the same key. Gaps such as 17 or 19 are allowed, since each
// constant is looked up on its own. Each line but the last ends in a backslash, so an entry added
// at the end needs one put on the line before it. A message whose number is newer than older
// language files should be read through LangStrNS::getMessageOr with an English fallback, as the
// access log does for kLogLinesLost.
#define VARNEX_LANG_MESSAGES(X)                                                                   \
    X(LoginSucceeded, 3)                                                                          \
    X(LoginFailed, 4)                                                                             \
    X(ApplicationClosed, 5)                                                                       \
    X(ConfigurationNotLoaded, 6)                                                                  \
    X(VideoFolderMissing, 7)                                                                      \
    X(SelectItemFirst, 8)                                                                         \
    X(WrongPassword, 9)                                                                           \
    X(ConfigurationNotSaved, 10)                                                                  \
    X(OwnPasswordPrompt, 11)                                                                      \
    X(NewPasswordPrompt, 12)                                                                      \
    X(NewPasswordAgainPrompt, 13)                                                                 \
    X(PasswordsDiffer, 14)                                                                        \
    X(PasswordChanged, 15)                                                                        \
    X(NotAdministrator, 16)                                                                       \
    X(StoredOnOk, 18)                                                                             \
    X(FolderIsRoot, 20)                                                                           \
    X(DeleteFileQuestion, 21)                                                                     \
    X(LowFreeSpace, 23)                                                                           \
    X(Applying, 24)                                                                               \
    X(Closing, 25)                                                                                \
    X(FreeSpacePercentRange, 26)                                                                  \
    X(FreeSpaceMbRange, 27)                                                                       \
    X(MaxEventsRange, 28)                                                                         \
    X(VideoDriveMissing, 30)                                                                      \
    X(SnapshotDriveMissing, 31)                                                                   \
    X(SelectCameraFirst, 32)                                                                      \
    X(HourRange, 33)                                                                              \
    X(MinuteRange, 34)                                                                            \
    X(MonthRange, 35)                                                                             \
    X(DayRange, 36)                                                                               \
    X(DurationRange, 37)                                                                          \
    X(ChooseWeekDay, 38)                                                                          \
    X(PortRange, 39)                                                                              \
    X(FrameRateRange, 40)                                                                         \
    X(FrameCountRange, 41)                                                                        \
    X(ScheduleFull, 42)                                                                           \
    X(CameraLostRange, 43)                                                                        \
    X(ConfigUnreadable, 100)                                                                      \
    X(StationRunning, 101)                                                                        \
    X(InstanceRunning, 102)                                                                       \
    X(LogUnwritable, 110)                                                                         \
    X(LogWritableAgain, 111)                                                                      \
    X(LogLinesLost, 112)                                                                          \
    X(PasswordNotStored, 113)                                                                     \
    X(UnlockFailed, 114)                                                                          \
    X(WaitBeforeNextTry, 115)                                                                     \
    X(LowFreeSpaceExpected, 116)                                                                  \
    X(ForecastDaysRange, 117)                                                                     \
    X(PreRecordRange, 118)                                                                        \
    X(StreamAddressScheme, 119)                                                                   \
    X(StreamAddressHost, 120)                                                                     \
    X(StreamAddressCredentials, 121)                                                              \
    X(SoftwareMotionRange, 124)                                                                   \
    X(ExportFailed, 128)                                                                          \
    X(Exported, 129)                                                                              \
    X(ExportEndBeforeStart, 130)                                                                  \
    X(RecordingUnplayable, 131)                                                                   \
    X(ExportedLeavingOut, 138)
// clang-format on

#define VARNEX_LANG_CONSTANT(name, number) inline constexpr qint16 k##name = number;

namespace LangText
{
// Each entry becomes one constant, so X(January, 64) expands to inline constexpr qint16 kJanuary =
// 64. Being inline keeps a single definition however many files include the header. Values must
// fit qint16, at most 32767. The compiler rejects a name given twice in the same list, but not a
// number given twice. Because the runs are consecutive, month m in 1..12 is kJanuary + m - 1, so
// March (m = 3) reads 66. Week day d, counted from Sunday as 0, is kSunday + d, so Tuesday (d = 2)
// reads 78. These constants are what LangStrNS::getString takes.
VARNEX_LANG_TEXTS(VARNEX_LANG_CONSTANT)
} // namespace LangText

namespace LangMessage
{
// The same expansion for messages gives LangMessage::kLoginFailed = 4 and so on. They are read
// through LangStrNS::getMessage or getMessageOr, which look under "<n>M" with a 1024-character
// buffer. A name may appear in both namespaces without a clash, since each list expands in its own
// namespace. The type is qint16 because the lookup functions take qint16 numbers. Only the helper
// macro is undefined below; VARNEX_LANG_TEXTS and VARNEX_LANG_MESSAGES stay defined, so another
// file can pass its own X to them, for instance to list every number with its name.
VARNEX_LANG_MESSAGES(VARNEX_LANG_CONSTANT)
} // namespace LangMessage

#undef VARNEX_LANG_CONSTANT
