// SPDX-License-Identifier: MIT
#pragma once

// The contract between the Vistrel camera viewer control (in the run-time loaded library
// `tavlin`) and any host that embeds it (the station, the test container tavlin-view).
// Header only: a host includes this file and never links against tavlin.
//
// Threads: every member of IVistrel is called on the host's GUI thread, which is also the
// control's window thread; every event of _IVistrelEvents is fired on that same thread.
// Units: sizes in pixels, extents in HIMETRIC (0.01 mm), times in the unit each member names,
// colours as OLE colours (0x00BBGGRR; the high bit set selects a system colour by its index).

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QtPlugin>

#include <cstdint>

class QWidget;

namespace tavlin
{

// The result of every property get/put and method: success, a silent refusal, or an error
// carrying the text a scripting host would raise. It crosses the boundary by value.
class VResult
{
public:
    enum class Code : int32_t { Ok = 0, False = 1, Error = 2 };

    static VResult ok() { return VResult(Code::Ok, {}); }
    static VResult sFalse() { return VResult(Code::False, {}); }
    static VResult error(const QString &description) { return VResult(Code::Error, description); }

    Code code() const { return m_code; }
    bool isOk() const { return m_code == Code::Ok; }
    // The message of an error result; empty for Ok and False.
    const QString &description() const { return m_description; }
    // The component that raised an error: the control's ProgID.
    QString source() const;

    // "S_OK", "S_FALSE" or "error <description>", the form tools print.
    QString toString() const
    {
        switch (m_code) {
        case Code::Ok:
            return QStringLiteral("S_OK");
        case Code::False:
            return QStringLiteral("S_FALSE");
        case Code::Error:
            break;
        }
        return QStringLiteral("error ") + m_description;
    }

    friend bool operator==(const VResult &a, const VResult &b)
    {
        return a.m_code == b.m_code && a.m_description == b.m_description;
    }

private:
    VResult(Code code, QString description) : m_code(code), m_description(std::move(description)) {}
    Code m_code;
    QString m_description;
};

// Class identity, shared by both deliverables.
inline const QUuid kVistrelClassId{"{6f1d2c0a-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kIVistrelIid{"{6f1d2c0b-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kIVistrelEventsIid{"{6f1d2c0c-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kTavlinLibId{"{6f1d2c0d-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline constexpr char kVistrelProgId[] = "Tavlin.Vistrel.1";
inline constexpr char kVistrelVersionIndependentProgId[] = "Tavlin.Vistrel";
inline constexpr char kVistrelDescription[] = "Vistrel Class";

inline QString VResult::source() const
{
    return m_code == Code::Error ? QString::fromLatin1(kVistrelProgId) : QString();
}

// The events a control reports to its host. A host derives from this class, overrides the
// events it wants (the others do nothing) and connects the sink with IVistrel::Advise.
// Sinks are called in the order they were connected; a sink that returns a failure (or
// throws) is ignored and the next one is still called. The control never owns a sink: the host
// disconnects it (Unadvise) before destroying it.
class _IVistrelEvents
{
public:
    virtual ~_IVistrelEvents() = default;

    virtual VResult GetAllUser(const QString & /*text*/) { return VResult::ok(); } // 1
    virtual VResult GetMyself(const QString & /*text*/) { return VResult::ok(); }  // 2, never fired
    virtual VResult GetMail(const QString & /*text*/) { return VResult::ok(); }    // 3
    virtual VResult GetPPPoE(const QString & /*text*/) { return VResult::ok(); }   // 4
    virtual VResult GetModem(const QString & /*text*/) { return VResult::ok(); }   // 5
    virtual VResult GetFtp(const QString & /*text*/) { return VResult::ok(); }     // 6
    virtual VResult MotionDetect() { return VResult::ok(); }                       // 7
    virtual VResult Layout(int32_t /*paneCount*/) { return VResult::ok(); }        // 8
    virtual VResult Resolution(int32_t /*index*/) { return VResult::ok(); }        // 9
    virtual VResult Status(int32_t /*open*/) { return VResult::ok(); }             // 10
    virtual VResult Quality(int32_t /*index*/) { return VResult::ok(); }           // 11
    virtual VResult ImageTuning(int32_t /*choice*/, int32_t /*value*/)
    {
        return VResult::ok();
    }                                                                                  // 12
    virtual VResult UserCheck(int32_t /*value*/) { return VResult::ok(); }             // 13
    virtual VResult SetMotionDetect(int32_t /*value*/) { return VResult::ok(); }       // 14
    virtual VResult GetTime(const QString & /*text*/) { return VResult::ok(); }        // 15
    virtual VResult GetIP(const QString & /*text*/) { return VResult::ok(); }          // 16
    virtual VResult GetLog(const QString & /*text*/) { return VResult::ok(); }         // 17
    virtual VResult ExCmd(int32_t /*sizeBytes*/) { return VResult::ok(); }             // 18
    virtual VResult ClickImage(int32_t /*x*/, int32_t /*y*/) { return VResult::ok(); } // 19, pixels
    virtual VResult Frequency(int32_t /*value*/) { return VResult::ok(); }             // 20
    virtual VResult ExStatus(const QString & /*text*/) { return VResult::ok(); }       // 21
    virtual VResult CamVer(const QString & /*text*/) { return VResult::ok(); }         // 22
    virtual VResult GetCamName(const QString & /*text*/) { return VResult::ok(); }     // 23
    virtual VResult ServerAudio(int32_t /*value*/) { return VResult::ok(); }           // 24

protected:
    _IVistrelEvents() = default;
    _IVistrelEvents(const _IVistrelEvents &) = default;
    _IVistrelEvents &operator=(const _IVistrelEvents &) = default;
};

// Notifications about persisted properties (BackColor), the host's say over them.
class IVistrelPropertyNotifySink
{
public:
    virtual ~IVistrelPropertyNotifySink() = default;
    // Asked before a change; returning false keeps the old value (the put returns S_FALSE).
    virtual bool OnRequestEdit(int32_t dispid) = 0;
    virtual void OnChanged(int32_t dispid) = 0;
};

// The control. Members follow the dispatch order (DISPID in the comment); each property has
// its get before its put, except BackColor whose put comes first; CamHeight has only a put.
// Texts are plain QStrings; integers are 32-bit signed.
//
// Ownership: the object is a QWidget (see widget()). The host owns it: deleting the IVistrel
// pointer, or letting a parent widget delete it, destroys the control exactly once; the
// control ends and waits for its own threads (each at most 3000 ms) before it is gone.
// The control's window exists while its widget has a native window of its own: created when
// the widget is first shown (or winId() is asked for), destroyed when that native window is
// (its top-level window closed for good, QWindow::destroy(), or the control's destruction).
class IVistrel
{
public:
    IVistrel(const IVistrel &) = delete;
    IVistrel &operator=(const IVistrel &) = delete;
    virtual ~IVistrel() = default;

    // The embeddable widget: the host places and sizes it.
    virtual QWidget *widget() = 0;

    // Event sinks (several at once). cookie receives a nonzero value for Unadvise.
    virtual VResult Advise(_IVistrelEvents *sink, uint32_t *cookie) = 0;
    virtual VResult Unadvise(uint32_t cookie) = 0;
    virtual VResult AdvisePropertyNotify(IVistrelPropertyNotifySink *sink, uint32_t *cookie) = 0;
    virtual VResult UnadvisePropertyNotify(uint32_t cookie) = 0;

    // Persisted state: the extent ("_cx", "_cy", HIMETRIC) and BackColor, as a small text.
    virtual VResult SaveState(QByteArray *state) = 0;
    virtual VResult LoadState(const QByteArray &state) = 0;

    virtual VResult put_BackColor(uint32_t oleColor) = 0;                      // -501
    virtual VResult get_BackColor(uint32_t *oleColor) = 0;                     // -501
    virtual VResult get_CamWidth(int32_t *pixels) = 0;                         // 1
    virtual VResult put_CamWidth(int32_t pixels) = 0;                          // 1
    virtual VResult put_CamHeight(int32_t pixels) = 0;                         // 2
    virtual VResult get_URL(QString *url) = 0;                                 // 3
    virtual VResult put_URL(const QString &url) = 0;                           // 3
    virtual VResult get_Layout(int32_t *paneCount) = 0;                        // 4
    virtual VResult put_Layout(int32_t gridSize) = 0;                          // 4
    virtual VResult get_ShowIntervalTime(int32_t *ms) = 0;                     // 5
    virtual VResult put_ShowIntervalTime(int32_t ms) = 0;                      // 5
    virtual VResult get_ReconnectTryNum(int32_t *count) = 0;                   // 6
    virtual VResult put_ReconnectTryNum(int32_t count) = 0;                    // 6
    virtual VResult get_ReconnectTryTime(int32_t *seconds) = 0;                // 7
    virtual VResult put_ReconnectTryTime(int32_t seconds) = 0;                 // 7
    virtual VResult get_DownloadNum(int32_t *count) = 0;                       // 8
    virtual VResult put_DownloadNum(int32_t count) = 0;                        // 8
    virtual VResult get_Rotate(int32_t *mode) = 0;                             // 9
    virtual VResult put_Rotate(int32_t mode) = 0;                              // 9
    virtual VResult get_DownloadPath(QString *path) = 0;                       // 10
    virtual VResult put_DownloadPath(const QString &path) = 0;                 // 10
    virtual VResult get_DownloadPrefix(QString *prefix) = 0;                   // 11
    virtual VResult put_DownloadPrefix(const QString &prefix) = 0;             // 11
    virtual VResult get_AviFrame(int32_t *framesPerSecond) = 0;                // 12
    virtual VResult put_AviFrame(int32_t framesPerSecond) = 0;                 // 12
    virtual VResult get_AviPath(QString *path) = 0;                            // 13
    virtual VResult put_AviPath(const QString &path) = 0;                      // 13
    virtual VResult GetAllUser() = 0;                                          // 14
    virtual VResult SetUser(const QString &user, const QString &password) = 0; // 15
    virtual VResult DelUser(const QString &user) = 0;                          // 16
    virtual VResult GetMyself(QString *answer) = 0;                            // 17
    virtual VResult GetMail() = 0;                                             // 18
    virtual VResult SendMail(const QString &mailServer, const QString &sender,
                             const QString &receiver, const QString &subject,
                             const QString &content, const QString &attachFile,
                             const QString &password, int32_t check) = 0; // 19
    virtual VResult SetMail(const QString &mailServer, const QString &sender,
                            const QString &receiver, const QString &password, int32_t checkFlag,
                            int32_t enable) = 0;        // 20
    virtual VResult get_Open(int32_t *state) = 0;       // 21
    virtual VResult put_Open(int32_t state) = 0;        // 21
    virtual VResult get_Quality(int32_t *index) = 0;    // 22
    virtual VResult put_Quality(int32_t index) = 0;     // 22
    virtual VResult get_Resolution(int32_t *index) = 0; // 23
    virtual VResult put_Resolution(int32_t index) = 0;  // 23
    virtual VResult SetPPPoE(const QString &user, const QString &password, int32_t enableMail,
                             const QString &mailServer, const QString &sender,
                             const QString &receiver, const QString &mailPass,
                             int32_t checkFlag) = 0; // 24
    virtual VResult OpenPPPoE(const QString &user, const QString &password, int32_t enableMail,
                              const QString &mailServer, const QString &sender,
                              const QString &receiver, const QString &mailPass,
                              int32_t checkFlag) = 0; // 25
    virtual VResult ClosePPPoE() = 0;                 // 26
    virtual VResult GetPPPoE() = 0;                   // 27
    virtual VResult SetModem(const QString &user, const QString &password,
                             const QString &phoneNumber) = 0; // 28
    virtual VResult OpenModem(const QString &user, const QString &password,
                              const QString &phoneNumber) = 0; // 29
    virtual VResult CloseModem() = 0;                          // 30
    virtual VResult GetModem() = 0;                            // 31
    virtual VResult SetFtp(const QString &server, const QString &user, const QString &password,
                           const QString &account, const QString &uploadPath,
                           int32_t enable) = 0;                        // 32
    virtual VResult GetFtp() = 0;                                      // 33
    virtual VResult get_Brightness(int32_t *value) = 0;                // 34
    virtual VResult put_Brightness(int32_t value) = 0;                 // 34
    virtual VResult get_Contrast(int32_t *value) = 0;                  // 35
    virtual VResult put_Contrast(int32_t value) = 0;                   // 35
    virtual VResult get_Saturation(int32_t *value) = 0;                // 36
    virtual VResult put_Saturation(int32_t value) = 0;                 // 36
    virtual VResult get_Hue(int32_t *value) = 0;                       // 37
    virtual VResult put_Hue(int32_t value) = 0;                        // 37
    virtual VResult get_Sharpness(int32_t *value) = 0;                 // 38
    virtual VResult put_Sharpness(int32_t value) = 0;                  // 38
    virtual VResult get_Download(int32_t *on) = 0;                     // 39
    virtual VResult put_Download(int32_t on) = 0;                      // 39
    virtual VResult GetLog() = 0;                                      // 40
    virtual VResult get_UserCheck(int32_t *value) = 0;                 // 41
    virtual VResult put_UserCheck(int32_t value) = 0;                  // 41
    virtual VResult get_MotionDetect(int32_t *value) = 0;              // 42
    virtual VResult put_MotionDetect(int32_t value) = 0;               // 42
    virtual VResult get_JpgNumInAvi(int32_t *count) = 0;               // 43
    virtual VResult put_JpgNumInAvi(int32_t count) = 0;                // 43
    virtual VResult get_AviPre(QString *prefix) = 0;                   // 44
    virtual VResult put_AviPre(const QString &prefix) = 0;             // 44
    virtual VResult SetTime(int32_t timeOffset, int32_t timeZone) = 0; // 45
    virtual VResult GetTime() = 0;                                     // 46
    virtual VResult SetIP(int32_t dhcp, const QString &ip, const QString &netmask,
                          const QString &gateway, const QString &dns0, const QString &dns1,
                          const QString &dns2) = 0; // 47
    virtual VResult GetIP() = 0;                    // 48
    virtual VResult get_Avi(int32_t *on) = 0;       // 49
    virtual VResult put_Avi(int32_t on) = 0;        // 49
    // reqBuf receives the answer bytes (nullptr: S_FALSE, *bufSize -1); bufSize the length or -1.
    virtual VResult ExCmd(const QString &request, QByteArray *reqBuf, int32_t *bufSize) = 0; // 50
    virtual VResult get_CamName(QString *name) = 0;                                          // 51
    virtual VResult put_CamName(const QString &name) = 0;                                    // 51
    virtual VResult get_ShowText(int32_t *mode) = 0;                                         // 52
    virtual VResult put_ShowText(int32_t mode) = 0;                                          // 52
    virtual VResult JspExCmd(const QString &request, QString *answer) = 0;                   // 53
    virtual VResult get_DownloadTime(int32_t *seconds) = 0;                                  // 54
    virtual VResult put_DownloadTime(int32_t seconds) = 0;                                   // 54
    virtual VResult get_DownloadSize(int32_t *kbytes) = 0;                                   // 55
    virtual VResult put_DownloadSize(int32_t kbytes) = 0;                                    // 55
    virtual VResult get_AviTotalSize(int32_t *kbytes) = 0;                                   // 56
    virtual VResult put_AviTotalSize(int32_t kbytes) = 0;                                    // 56
    virtual VResult get_AviTotalTime(int32_t *seconds) = 0;                                  // 57
    virtual VResult put_AviTotalTime(int32_t seconds) = 0;                                   // 57
    virtual VResult get_DownType(int32_t *type) = 0;                                         // 58
    virtual VResult put_DownType(int32_t type) = 0;                                          // 58
    virtual VResult get_DownAviType(int32_t *type) = 0;                                      // 59
    virtual VResult put_DownAviType(int32_t type) = 0;                                       // 59
    virtual VResult get_SaveIntervalNum(int32_t *count) = 0;                                 // 60
    virtual VResult put_SaveIntervalNum(int32_t count) = 0;                                  // 60
    virtual VResult get_AviDownNum(int32_t *count) = 0;                                      // 61
    virtual VResult put_AviDownNum(int32_t count) = 0;                                       // 61
    virtual VResult get_AutoFrame(int32_t *on) = 0;                                          // 62
    virtual VResult put_AutoFrame(int32_t on) = 0;                                           // 62
    virtual VResult get_AviSaveIntervalNum(int32_t *count) = 0;                              // 63
    virtual VResult put_AviSaveIntervalNum(int32_t count) = 0;                               // 63
    virtual VResult get_Frequency(int32_t *value) = 0;                                       // 64
    virtual VResult put_Frequency(int32_t value) = 0;                                        // 64
    virtual VResult get_Audio(int32_t *on) = 0;                                              // 65
    virtual VResult put_Audio(int32_t on) = 0;                                               // 65
    virtual VResult get_AudioFormat(QString *format) = 0;                                    // 66
    virtual VResult put_AudioFormat(const QString &format) = 0;                              // 66
    virtual VResult SaveCurrentJpg(const QString &fileName) = 0;                             // 67
    virtual VResult SetExStatus(int32_t start, int32_t end) = 0;                             // 68
    virtual VResult GetExStatus(int32_t choice, int32_t *value) = 0;                         // 69
    virtual VResult GetCamVersion() = 0;                                                     // 70
    virtual VResult DelMenu(int32_t menu, int32_t submenu) = 0;                              // 71
    virtual VResult RecordDialog() = 0;                                                      // 72
    virtual VResult SaveCurJpgDlg() = 0;                                                     // 73
    virtual VResult get_FontColor(uint32_t *oleColor) = 0;                                   // 74
    virtual VResult put_FontColor(uint32_t oleColor) = 0;                                    // 74
    virtual VResult get_StatusBarCtrl(int32_t *mode) = 0;                                    // 75
    virtual VResult put_StatusBarCtrl(int32_t mode) = 0;                                     // 75
    virtual VResult get_DateFormat(int32_t *format) = 0;                                     // 76
    virtual VResult put_DateFormat(int32_t format) = 0;                                      // 76
    virtual VResult get_TimeFormat(int32_t *format) = 0;                                     // 77
    virtual VResult put_TimeFormat(int32_t format) = 0;                                      // 77
    virtual VResult get_ServerAudio(int32_t *on) = 0;                                        // 78
    virtual VResult put_ServerAudio(int32_t on) = 0;                                         // 78
    // Members for hosts that run many controls. Each is off until the host asks for it.
    // 1: a URL put returns at once (S_OK for a URL the control accepts) and the status probe
    // runs on the control's worker, where a failed probe counts as a retry under
    // ReconnectTryNum / ReconnectTryTime; the outcome shows in the status panes. 0 (default):
    // the put waits for the probe (up to about 5 s) and answers S_FALSE when it fails.
    virtual VResult get_ConnectInBackground(int32_t *on) = 0; // 79
    virtual VResult put_ConnectInBackground(int32_t on) = 0;  // 79
    // 1: each picture is decoded at the smallest DCT scale (1/2, 1/4, 1/8 of its size) that
    // still covers the pane showing it, full size where the pane needs it; much cheaper for
    // the small panes of a grid. 0 (default): every picture is decoded at full size.
    virtual VResult get_DecodeAtShownSize(int32_t *on) = 0; // 80
    virtual VResult put_DecodeAtShownSize(int32_t on) = 0;  // 80
    // Asks the control to stop everything it runs (stop flags set, requests aborted) and
    // returns at once without waiting. A host stopping many controls calls this on each, then
    // destroys them: the destructions find their threads ended or ending. The control stays
    // usable; a later URL put connects afresh.
    virtual VResult RequestStop() = 0; // 81
    // 1: the control's stream worker decodes each picture it hands over for display (only
    // while the pane that shows it is on screen, at the size DecodeAtShownSize asks for), and
    // the control's window thread only stores and paints it; the window thread stays free for
    // the host when it runs many controls. 0 (default): pictures are decoded on the window
    // thread. Either way recording and the host get the picture's JPEG bytes.
    virtual VResult get_DecodeInBackground(int32_t *on) = 0; // 82
    virtual VResult put_DecodeInBackground(int32_t on) = 0;  // 82

protected:
    IVistrel() = default;
};

// What the tavlin library exports through Qt's plugin loader. The plugin's metadata carries
// "ClassId" and "ProgId" so that a host can check the class identity before creating anything.
class IVistrelFactory
{
public:
    IVistrelFactory(const IVistrelFactory &) = delete;
    IVistrelFactory &operator=(const IVistrelFactory &) = delete;
    virtual ~IVistrelFactory() = default;

    // A new control of the given class, a child of parent (may be null); nullptr for an
    // unknown class. The caller owns the result (see IVistrel).
    virtual IVistrel *CreateInstance(const QUuid &classId, QWidget *parent) = 0;

protected:
    IVistrelFactory() = default;
};

} // namespace tavlin

#define TAVLIN_VISTREL_FACTORY_IID "org.varnex.Tavlin.VistrelFactory/1"
Q_DECLARE_INTERFACE(tavlin::IVistrelFactory, TAVLIN_VISTREL_FACTORY_IID)
