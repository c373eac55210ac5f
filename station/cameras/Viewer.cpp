// SPDX-License-Identifier: MIT
#include "Viewer.h"

#include "CameraEvents.h"
#include "CamerasLog.h"
#include "ConnNS.h"
#include "IVistrel.h"

using tavlin::IVistrel;
using tavlin::VResult;

namespace
{

constexpr int32_t kReconnectForever = 2000000000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;

int32_t readInt(IVistrel *control, VResult (IVistrel::*get)(int32_t *))
{
    int32_t value = 0;
    if (control == nullptr || !(control->*get)(&value).isOk())
        return 0;
    return value;
}

QString readText(IVistrel *control, VResult (IVistrel::*get)(QString *))
{
    QString value;
    if (control == nullptr || !(control->*get)(&value).isOk())
        return {};
    return value;
}

template <typename Value, typename Put> void write(IVistrel *control, Put put, const Value &value)
{
    if (control != nullptr)
        (control->*put)(value);
}

} // namespace

// Passes the control's events to the station's handlers, tagged with the viewer's index.
class Viewer::EventSink : public tavlin::_IVistrelEvents
{
public:
    explicit EventSink(int index) : m_index(index) {}

    VResult MotionDetect() override
    {
        CameraEvents::instance().handleMotionDetect(m_index);
        return VResult::ok();
    }
    VResult SetMotionDetect(int32_t value) override
    {
        CameraEvents::instance().handleSetMotionDetect(m_index, value);
        return VResult::ok();
    }
    VResult Status(int32_t open) override
    {
        CameraEvents::instance().handleStatus(m_index, open);
        return VResult::ok();
    }
    VResult ClickImage(int32_t x, int32_t y) override
    {
        CameraEvents::instance().handleClickImage(m_index, x, y);
        return VResult::ok();
    }
    VResult RecordWarning(const QString &caption, const QString &text) override
    {
        CameraEvents::instance().handleRecordWarning(m_index, caption, text);
        return VResult::ok();
    }

private:
    int m_index;
};

Viewer::Viewer(qint16 uid) : m_uid(uid) {}

Viewer::~Viewer()
{
    unadvise();
}

IVistrel *Viewer::RealObject() const
{
    return m_controlWidget.isNull() ? nullptr : m_control;
}

bool Viewer::setRealObject(IVistrel *control)
{
    if (control != nullptr && control == RealObject())
        return true;
    if (RealObject() != nullptr) {
        if (!disconnect())
            return false;
        unadvise();
    }
    m_control = control;
    m_controlWidget = control != nullptr ? control->widget() : nullptr;
    m_connected = false;
    if (control != nullptr)
        initialiseControl(control);
    return true;
}

void Viewer::releaseRealObject()
{
    unadvise();
    m_control = nullptr;
    m_controlWidget = nullptr;
    m_connected = false;
}

void Viewer::initialiseControl(IVistrel *control)
{
    control->put_ReconnectTryNum(kReconnectForever);
    control->DelMenu(0, 0);
    control->put_FontColor(kWhite);
    control->put_BackColor(kBlack);
    control->put_ShowText(1);
    control->put_StatusBarCtrl(2);
    if (QWidget *widget = control->widget())
        widget->setProperty("Tag", QStringLiteral("0"));
    control->put_DownType(1);
    control->put_Audio(0);
    // Sixteen cameras must not hold the window while each one's probe waits for an answer:
    // the control probes on its own worker and keeps retrying a camera that is down.
    control->put_ConnectInBackground(1);
    // A viewer in a small pane need not pay for a full-size decode.
    control->put_DecodeAtShownSize(1);
    // Sixteen cameras' pictures are decoded on their own workers, not one after another on
    // the window thread.
    control->put_DecodeInBackground(1);
    // A station left alone on a full disk fails each motion recording again: the failures go to
    // the event list, not into a new box on the control each time.
    control->put_RecordWarningEvents(1);
    // The camera's name and clock must be read whole even in the small panes of 16 viewers.
    control->put_FitOverlayText(1);
    // A recording holds every picture the camera sends, not only the ones the pane shows.
    control->put_RecordEveryPicture(1);
    // A slow or hung recording disk holds up the control's writer thread, never the window.
    control->put_WriteInBackground(1);
    m_sink = std::make_unique<EventSink>(m_uid);
    if (!control->Advise(m_sink.get(), &m_sinkCookie).isOk()) {
        qCWarning(lcCameras) << "viewer" << Num() << "cannot receive the control's events";
        m_sinkCookie = 0;
    }
}

void Viewer::unadvise()
{
    if (IVistrel *control = RealObject(); control != nullptr && m_sinkCookie != 0)
        control->Unadvise(m_sinkCookie);
    m_sinkCookie = 0;
    m_sink.reset();
}

void Viewer::setIP(const QString &ip)
{
    if (!m_connected)
        m_ip = ip;
}

void Viewer::setStream(qint32 kind, const QString &address)
{
    if (!m_connected) {
        m_cameraKind = kind;
        m_streamAddress = address;
    }
}

void Viewer::setPort(qint32 port)
{
    if (!m_connected && port >= 0 && port <= 65535)
        m_port = port;
}

void Viewer::setLoginID(const QString &loginId)
{
    if (!m_connected)
        m_loginId = loginId;
}

void Viewer::setPassword(const QString &password)
{
    if (!m_connected)
        m_password = password;
}

QString Viewer::SnapshotPath() const
{
    return readText(RealObject(), &IVistrel::get_DownloadPath);
}

void Viewer::setSnapshotPath(const QString &path)
{
    // A bare drive root ("C:\") was never a place for snapshots.
    if (path.size() > 3)
        write(RealObject(), &IVistrel::put_DownloadPath, path);
}

QString Viewer::SnapshotFilePrefix() const
{
    return readText(RealObject(), &IVistrel::get_DownloadPrefix);
}

void Viewer::setSnapshotFilePrefix(const QString &prefix)
{
    write(RealObject(), &IVistrel::put_DownloadPrefix, prefix);
}

qint32 Viewer::SnapshotNumLimit() const
{
    return readInt(RealObject(), &IVistrel::get_DownloadNum);
}

void Viewer::setSnapshotNumLimit(qint32 count)
{
    write(RealObject(), &IVistrel::put_DownloadNum, count);
}

void Viewer::startSnapshot()
{
    write(RealObject(), &IVistrel::put_Download, 1);
}

void Viewer::stopSnapshot()
{
    write(RealObject(), &IVistrel::put_Download, 0);
}

bool Viewer::isSnapshoting() const
{
    return readInt(RealObject(), &IVistrel::get_Download) != 0;
}

QString Viewer::VideoPath() const
{
    return readText(RealObject(), &IVistrel::get_AviPath);
}

void Viewer::setVideoPath(const QString &path)
{
    write(RealObject(), &IVistrel::put_AviPath, path);
}

QString Viewer::VideoFilePrefix() const
{
    return readText(RealObject(), &IVistrel::get_AviPre);
}

void Viewer::setVideoFilePrefix(const QString &prefix)
{
    write(RealObject(), &IVistrel::put_AviPre, prefix);
}

qint32 Viewer::VideoNumFrame() const
{
    return readInt(RealObject(), &IVistrel::get_JpgNumInAvi);
}

void Viewer::setVideoNumFrame(qint32 count)
{
    write(RealObject(), &IVistrel::put_JpgNumInAvi, count);
}

qint32 Viewer::VideoFrameRate() const
{
    return readInt(RealObject(), &IVistrel::get_AviFrame);
}

void Viewer::setVideoFrameRate(qint32 rate)
{
    write(RealObject(), &IVistrel::put_AviFrame, rate);
}

void Viewer::startRec()
{
    write(RealObject(), &IVistrel::put_Avi, 1);
}

void Viewer::startRecWithoutPreRecord()
{
    // The control drops what it keeps at 0 and keeps nothing while it records, so the value
    // can go back at once.
    IVistrel *control = RealObject();
    const qint32 seconds = PreRecordSeconds();
    write(control, &IVistrel::put_PreRecordSeconds, 0);
    write(control, &IVistrel::put_Avi, 1);
    write(control, &IVistrel::put_PreRecordSeconds, seconds);
}

qint32 Viewer::PreRecordSeconds() const
{
    return readInt(RealObject(), &IVistrel::get_PreRecordSeconds);
}

void Viewer::setPreRecordSeconds(qint32 seconds)
{
    write(RealObject(), &IVistrel::put_PreRecordSeconds, seconds);
}

void Viewer::stopRec()
{
    write(RealObject(), &IVistrel::put_Avi, 0);
}

bool Viewer::isRecording() const
{
    return readInt(RealObject(), &IVistrel::get_Avi) != 0;
}

bool Viewer::MotionDetection() const
{
    return readInt(RealObject(), &IVistrel::get_MotionDetect) != 0;
}

void Viewer::setMotionDetection(bool on)
{
    write(RealObject(), &IVistrel::put_MotionDetect, on ? 1 : 0);
}

qint32 Viewer::SoftwareMotion() const
{
    return readInt(RealObject(), &IVistrel::get_SoftwareMotion);
}

void Viewer::setSoftwareMotion(qint32 sensitivity)
{
    write(RealObject(), &IVistrel::put_SoftwareMotion, sensitivity);
}

bool Viewer::Audio() const
{
    return readInt(RealObject(), &IVistrel::get_Audio) != 0;
}

void Viewer::setAudio(bool on)
{
    write(RealObject(), &IVistrel::put_Audio, on ? 1 : 0);
}

void Viewer::setShownAlone(bool alone)
{
    IVistrel *control = RealObject();
    const qint32 interval = alone ? kAloneShowIntervalMs : kGridShowIntervalMs;
    qint32 now = 0;
    if (control != nullptr && control->get_ShowIntervalTime(&now).isOk() && now != interval)
        control->put_ShowIntervalTime(interval);
}

std::optional<qint32> Viewer::picturesReceived() const
{
    int32_t count = 0;
    IVistrel *control = RealObject();
    if (control == nullptr || !control->GetPicturesReceived(&count).isOk())
        return std::nullopt;
    return count;
}

bool Viewer::connect()
{
    IVistrel *control = RealObject();
    if (control == nullptr)
        return false;
    const bool designCamera = m_cameraKind == ConnNS::kDesignCamera;
    if (designCamera && (m_ip.isEmpty() || m_port < 0 || m_port > 65535))
        return false;
    if (!designCamera && m_streamAddress.isEmpty())
        return false;
    if (m_connected)
        return true;
    const QString url =
        designCamera ? ConnNS::buildURL({m_ip, QString::number(m_port), m_loginId, m_password})
                     : ConnNS::buildStreamURL(m_streamAddress, m_loginId, m_password);
    control->put_URL(QString());
    // The control reads the kind when the URL is put. A control that does not know the kind
    // refuses it, and its URL put then fails as any unreachable camera's does.
    if (!control->put_CameraKind(m_cameraKind).isOk() && !designCamera)
        return false;
    const VResult put = control->put_URL(url);
    QString readBack;
    control->get_URL(&readBack);
    // A control that refuses the URL (S_FALSE: malformed, or a camera that did not answer a
    // control probing in the foreground) still reads it back; only a URL it took counts.
    m_connected = put.isOk() && !readBack.isEmpty();
    if (!m_connected && !readBack.isEmpty())
        control->put_URL(QString());
    return m_connected;
}

bool Viewer::disconnect()
{
    IVistrel *control = RealObject();
    if (control == nullptr)
        return false;
    if (isSnapshoting())
        stopSnapshot();
    if (isRecording())
        stopRec();
    // Only an error counts: an empty URL that the control answers S_FALSE still stops it.
    if (control->put_URL(QString()).code() == VResult::Code::Error)
        return false;
    m_connected = false;
    return true;
}

void Viewer::requestStop()
{
    if (IVistrel *control = RealObject())
        control->RequestStop();
}
