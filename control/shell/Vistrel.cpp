// SPDX-License-Identifier: MIT
// The Vistrel widget: its life cycle and window, the display's part in them, the picture
// steps beyond the display, event sinks and saved state, and the small methods that start no
// camera command.
#include "Vistrel.h"

#include "JpegMotionWatcher.h"
#include "PicturePane.h"
#include "RtspCamera.h"
#include "SavePictureDialog.h"
#include "VistrelRecording.h"
#include "VistrelUi.h"
#include "WorkerJpegDecoder.h"

#include <QResizeEvent>

#include <algorithm>

namespace tavlin
{

Vistrel::Vistrel(QWidget *parent)
    : QWidget(parent), m_recording(std::make_unique<VistrelRecording>(*this))
{
    setObjectName(QStringLiteral("Vistrel"));
    // The control's window exists while this widget has a native window of its own: the host's
    // first show (or winId()) creates it, the native window's destruction removes it, and each
    // transition arrives as a WinIdChange event (see event()).
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_display = new VistrelDisplay(*this, m_state);
    m_display->setGeometry(rect());
    connect(m_display, &VistrelDisplay::LeftPressed, this, [this](PicturePane *from, QPoint pos) {
        const QPoint inControl = from->mapTo(this, pos);
        FireSoon(
            [inControl](_IVistrelEvents &s) { return s.ClickImage(inControl.x(), inControl.y()); });
    });
    connect(m_display, &VistrelDisplay::RightPressed, this, [this](PicturePane *from, QPoint at) {
        // The pane's last picture becomes the one the save command writes.
        m_newestPicture = from->LastPicture();
        m_ui->ShowContextMenu(from, at);
    });
    connect(m_display, &VistrelDisplay::DisplayTargetChanged, this, &Vistrel::PublishDisplayTarget);
    m_session = std::make_unique<StreamSession>(*this);
    // Touches nothing of the control: an abandoned worker may still decode after it is gone.
    m_session->SetWorkerDecoderFactory([] { return std::make_unique<WorkerJpegDecoder>(); });
    m_session->SetMotionWatcherFactory([] { return std::make_unique<JpegMotionWatcher>(); });
    m_recording->SetMailbox(m_session->Mailbox());
    connect(m_recording.get(), &VistrelRecording::ReportedFromWorker, this,
            [this] { UpdateAudioRecording(); });
    SetupAudio();
    m_ui = std::make_unique<VistrelUi>(*this);
    CreateCommands();
    ResetConnectionState();
}

Vistrel::~Vistrel()
{
    m_windowAbsent.store(true);
    // Qt destroys the display (a child) after our members: it reports to us no more.
    disconnect(m_display, nullptr, this, nullptr);
    // Release order: stop flags and aborted requests, each thread waited for at most 3000 ms
    // (then abandoned; it owns what it touches), the audio settings stored, then the rest.
    m_cameraAudio->RequestStop();
    StopRtsp();
    m_session->Shutdown();
    StopAudioThread(ThreadList::kWait);
    m_commands.reset();
    m_session->StoreAudioCookies(m_state.audio, m_state.audioFormat);
    m_session.reset();
}

// ---- window creation and destruction --------------------------------------------------

bool Vistrel::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange) {
        const bool hasWindow = internalWinId() != 0;
        if (hasWindow && m_windowAbsent.load())
            OnWindowCreated();
        else if (!hasWindow && !m_windowAbsent.load())
            OnWindowDestroyed();
    }
    return QWidget::event(event);
}

void Vistrel::OnWindowCreated()
{
    m_display->CreateStatusBar();
    m_ui->AttachStatusBar(m_display->StatusBar());
    const int count = m_display->Splits();
    SetupPanes(count == 1 || count == 4 || count == 9 || count == 16 ? count : 1);
    m_windowAbsent.store(false);
    m_session->SetWindowPresent(true);
    PublishDisplayTarget();
    setFocus(Qt::OtherFocusReason);
}

void Vistrel::OnWindowDestroyed()
{
    m_windowAbsent.store(true);
    m_session->SetWindowPresent(false);
    // The widget keeps its size and the display its sizing border for the next window.
    m_rememberedSize = size();
    m_display->DestroyWindowParts();
    PublishDisplayTarget();
    m_session->Stop();
    m_cameraAudio->RequestStop();
}

// ---- panes and sizing ----------------------------------------------------------------

void Vistrel::SetupPanes(int count, LayoutEvent event)
{
    count = m_display->SetupPanes(count);
    const auto layout = [count](_IVistrelEvents &s) { return s.Layout(count); };
    if (event == LayoutEvent::Now)
        Fire(layout);
    else
        FireSoon(layout);
}

void Vistrel::SelectSplits(int n)
{
    if (ActualSize() || n < 1 || n > 4 || n * n == PaneCount())
        return;
    if (WindowExists())
        SetupPanes(n * n);
    else
        m_display->SetSplits(n * n);
}

void Vistrel::SetActualSize(bool on)
{
    m_display->SetActualSize(on);
    if (!on)
        return;
    if (WindowExists() && PaneCount() != 1)
        SetupPanes(1);
    ResizeToResolution(m_state.resolution);
}

void Vistrel::SetStatusBarVisible(bool on)
{
    m_display->SetStatusBarVisible(on);
    // In actual size the pictures keep their size: the control grows or shrinks by the bar.
    if (ActualSize())
        ResizeToResolution(m_state.resolution);
}

void Vistrel::ResizeToResolution(int index)
{
    m_display->ResizeToResolution(index, m_session->IsVersion506());
}

QSize Vistrel::sizeHint() const
{
    return size().isValid() && !size().isEmpty() ? size() : QSize(352, 264);
}

void Vistrel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_display->setGeometry(rect());
    m_display->LayoutPanes();
}

// ---- the display steps --------------------------------------------------------------

void Vistrel::ShowPicture(const QByteArray &jpeg, int frameRateX100, uint32_t shownFrames,
                          const WorkerDecodedFrame *decoded, bool recorded)
{
    if (m_windowAbsent.load())
        return;
    const VistrelDisplay::Shown shown = m_display->ShowPicture(jpeg, decoded);
    if (shown == VistrelDisplay::Shown::NoPane)
        return;
    if (shown == VistrelDisplay::Shown::OnPane)
        m_newestPicture = jpeg;
    if (!recorded) {
        m_recording->Recorder().RecordPicture(reinterpret_cast<const uint8_t *>(jpeg.constData()),
                                              static_cast<size_t>(jpeg.size()));
        UpdateAudioRecording(); // the recorder may have stopped by itself
    }
    if (shownFrames % 10 == 3 && frameRateX100 != 0)
        m_display->ShowFrameRate(frameRateX100);
}

void Vistrel::PublishDisplayTarget()
{
    DisplayTarget target;
    if (m_state.decodeInBackground && !m_windowAbsent.load())
        target = m_display->NextPaneTarget();
    m_session->SetDisplayTarget(target);
    PublishRtspTarget();
}

// ---- events and persistence -----------------------------------------------------------

VResult Vistrel::Advise(_IVistrelEvents *sink, uint32_t *cookie)
{
    if (sink == nullptr || cookie == nullptr)
        return VResult::error(QStringLiteral("Invalid pointer"));
    *cookie = m_sinks.Add(sink);
    return VResult::ok();
}

VResult Vistrel::Unadvise(uint32_t cookie)
{
    return m_sinks.Remove(cookie) ? VResult::ok() : VResult::sFalse();
}

VResult Vistrel::AdvisePropertyNotify(IVistrelPropertyNotifySink *sink, uint32_t *cookie)
{
    if (sink == nullptr || cookie == nullptr)
        return VResult::error(QStringLiteral("Invalid pointer"));
    *cookie = m_propertySinks.Add(sink);
    return VResult::ok();
}

VResult Vistrel::UnadvisePropertyNotify(uint32_t cookie)
{
    return m_propertySinks.Remove(cookie) ? VResult::ok() : VResult::sFalse();
}

VResult Vistrel::SaveState(QByteArray *state)
{
    if (state == nullptr)
        return VResult::error(QStringLiteral("Invalid pointer"));
    // HIMETRIC: 0.01 mm per unit, 2540 per inch.
    const auto toHimetric = [](int pixels, int dpi) {
        return static_cast<uint32_t>((static_cast<int64_t>(pixels) * 2540 + dpi / 2) / dpi);
    };
    *state = QStringLiteral("_cx=%1\n_cy=%2\nBackColor=%3\n")
                 .arg(toHimetric(width(), logicalDpiX()))
                 .arg(toHimetric(height(), logicalDpiY()))
                 .arg(m_state.backColor)
                 .toLatin1();
    return VResult::ok();
}

VResult Vistrel::LoadState(const QByteArray &state)
{
    int64_t cx = -1;
    int64_t cy = -1;
    int64_t back = -1;
    for (const QByteArray &line : state.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        bool ok = false;
        const uint32_t value = line.mid(eq + 1).trimmed().toUInt(&ok);
        if (!ok)
            return VResult::error(QStringLiteral("Invalid saved state"));
        const QByteArray key = line.left(eq).trimmed();
        if (key == "_cx")
            cx = value;
        else if (key == "_cy")
            cy = value;
        else if (key == "BackColor")
            back = value;
    }
    if (cx < 0 || cy < 0 || back < 0)
        return VResult::error(QStringLiteral("Invalid saved state"));
    resize(static_cast<int>((cx * logicalDpiX() + 1270) / 2540),
           static_cast<int>((cy * logicalDpiY() + 1270) / 2540));
    m_state.backColor = static_cast<uint32_t>(back);
    m_display->update();
    return VResult::ok();
}

// ---- methods --------------------------------------------------------------------------

VResult Vistrel::GetMyself(QString *answer)
{
    if (UserLevel() == 0)
        return VResult::sFalse();
    if (answer != nullptr)
        *answer = QString::fromStdString(m_session->LoginAnswer());
    return VResult::ok();
}

VResult Vistrel::SetExStatus(int32_t start, int32_t end)
{
    const bool clear = start == 0 && end == 0;
    if (!clear && (start < 1 || start > end || end > 50))
        return VResult::sFalse();
    m_session->SetExStatusRange(start, end);
    return VResult::ok();
}

VResult Vistrel::GetExStatus(int32_t choice, int32_t *value)
{
    if (choice != 0 && choice != 1)
        return VResult::sFalse();
    *value = choice == 0 ? m_session->ExStatusStart() : m_session->ExStatusEnd();
    return VResult::ok();
}

VResult Vistrel::GetPicturesReceived(int32_t *count)
{
    if (count == nullptr)
        return VResult::error(QStringLiteral("Invalid pointer"));
    *count = static_cast<int32_t>(PicturesReceived() & 0x7FFFFFFFu);
    return VResult::ok();
}

VResult Vistrel::DelMenu(int32_t menu, int32_t submenu)
{
    return m_ui->Menu().DelMenu(menu, submenu) ? VResult::ok() : VResult::sFalse();
}

VResult Vistrel::RequestStop()
{
    m_cameraAudio->RequestStop();
    m_session->RequestStop();
    if (m_rtsp)
        m_rtsp->Session().RequestStop();
    m_recording->Recorder().BeginClose();
    return VResult::ok();
}

VResult Vistrel::RecordDialog()
{
    m_ui->RecordCommand();
    return VResult::ok();
}

VResult Vistrel::SaveCurJpgDlg()
{
    SavePictureDialog::Run(this, m_newestPicture);
    return VResult::ok();
}

} // namespace tavlin
