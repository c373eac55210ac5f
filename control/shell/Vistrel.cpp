// SPDX-License-Identifier: MIT
// The Vistrel widget: its life cycle and window, the panes and their layout, the status bar
// shown on hover, the display steps of a picture, event sinks and saved state, and the small
// methods that start no camera command.
#include "Vistrel.h"

#include "DateTimeText.h"
#include "OleColor.h"
#include "PicturePane.h"
#include "RtspCamera.h"
#include "SavePictureDialog.h"
#include "SizingBorder.h"
#include "VistrelRecording.h"
#include "VistrelStatusBar.h"
#include "VistrelUi.h"
#include "JpegMotionWatcher.h"
#include "WorkerJpegDecoder.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace tavlin
{

namespace
{

// Control widths by resolution index for the actual-size view.
constexpr std::array<int, 8> kCameraWidths = {176, 352, 320, 640, 128, 160, 704, 1280};

} // namespace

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
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(400);
    connect(&m_hoverTimer, &QTimer::timeout, this, &Vistrel::OnHoverRested);
    m_sizingBorder = new SizingBorder(*this);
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
    m_hoverTimer.stop();
    // Qt hides a top-level control's panes while it destroys the widget, after our members.
    for (PicturePane *p : m_grid.Panes())
        disconnect(p, &PicturePane::DisplayChanged, this, nullptr);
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
    m_sizingBorder->SetOn(m_resizable);
    m_statusBar = new VistrelStatusBar(this);
    m_statusBar->SetPaneText(VistrelStatusBar::Status,
                             m_state.open == 1 ? QStringLiteral("Open") : QStringLiteral("Close"));
    m_statusBar->SetPaneText(VistrelStatusBar::RotatePane,
                             m_state.rotate >= 1 && m_state.rotate <= 3 ? QStringLiteral("Rotate")
                                                                        : QStringLiteral("Normal"));
    connect(m_statusBar, &VistrelStatusBar::FocusLost, this, &Vistrel::OnStatusBarFocusLost);
    m_ui->AttachStatusBar(m_statusBar);
    m_statusBar->setVisible(m_statusBarVisible);
    const int count = m_splits;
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
    // The widget keeps its size and m_resizable its border for the next window.
    m_rememberedSize = size();
    delete m_statusBar;
    m_grid.Clear();
    m_pictureCounter = 0;
    PublishDisplayTarget();
    m_session->Stop();
    m_cameraAudio->RequestStop();
}

// ---- panes ----------------------------------------------------------------------------

PicturePane *Vistrel::Pane(int index) const
{
    return m_grid.Pane(index);
}

void Vistrel::SetupPanes(int count, LayoutEvent event)
{
    if (m_actualSize)
        count = 1;
    m_grid.Rebuild(count);
    m_currentPane = 0;
    m_pictureCounter = 0;
    for (PicturePane *p : m_grid.Panes()) {
        p->SetDecodeAtShownSize(m_state.decodeAtShownSize);
        p->SetFitText(m_state.fitOverlayText);
        connect(p, &PicturePane::LeftPressed, this, [this](PicturePane *from, QPoint pos) {
            const QPoint inControl = from->mapTo(this, pos);
            FireSoon([inControl](_IVistrelEvents &s) {
                return s.ClickImage(inControl.x(), inControl.y());
            });
        });
        connect(p, &PicturePane::RightPressed, this, [this](PicturePane *from, QPoint at) {
            // The pane's last picture becomes the one the save command writes.
            m_newestPicture = from->LastPicture();
            m_ui->ShowContextMenu(from, at);
        });
        connect(p, &PicturePane::DoubleClicked, this, &Vistrel::OnPaneDoubleClicked);
        connect(p, &PicturePane::MouseMoved, this, &Vistrel::OnPaneMouseMoved);
        connect(p, &PicturePane::DisplayChanged, this, &Vistrel::PublishDisplayTarget);
    }
    m_splits = count;
    if (m_statusBar != nullptr) {
        m_statusBar->SetPaneText(VistrelStatusBar::LayoutPane,
                                 QStringLiteral("%1 X %1").arg(PaneGrid::SideOf(count)));
        m_statusBar->raise();
    }
    LayoutPanes();
    PublishDisplayTarget();
    const auto layout = [count](_IVistrelEvents &s) { return s.Layout(count); };
    if (event == LayoutEvent::Now)
        Fire(layout);
    else
        FireSoon(layout);
}

int Vistrel::StatusBarHeightInLayout() const
{
    return m_statusBar != nullptr && m_statusBarVisible ? m_statusBar->BarHeight() : 0;
}

QRect Vistrel::PaneArea() const
{
    return contentsRect().adjusted(0, 0, 0, -StatusBarHeightInLayout());
}

void Vistrel::LayoutPanes()
{
    const QRect content = contentsRect();
    if (m_statusBar != nullptr) {
        const int h = m_statusBar->BarHeight();
        m_statusBar->setGeometry(content.left(), content.bottom() + 1 - h, content.width(), h);
    }
    m_grid.Layout(PaneArea(), content.height());
    if (m_statusBar != nullptr)
        m_statusBar->raise();
}

void Vistrel::OnPaneDoubleClicked(PicturePane *p)
{
    m_grid.ToggleZoom(p->Index(), PaneArea(), contentsRect().height());
    if (m_statusBar != nullptr)
        m_statusBar->raise();
}

void Vistrel::SelectSplits(int n)
{
    if (m_actualSize || n < 1 || n > 4 || n * n == PaneCount())
        return;
    if (WindowExists())
        SetupPanes(n * n);
    else
        m_splits = n * n;
}

void Vistrel::SetActualSize(bool on)
{
    m_actualSize = on;
    if (!on)
        return;
    if (WindowExists() && PaneCount() != 1)
        SetupPanes(1);
    ResizeToResolution(m_state.resolution);
}

void Vistrel::SetResizable(bool on)
{
    m_resizable = on;
    m_sizingBorder->SetOn(on);
    LayoutPanes();
}

void Vistrel::SetStatusBarVisible(bool on)
{
    m_statusBarVisible = on;
    if (m_statusBar != nullptr)
        m_statusBar->setVisible(on);
    LayoutPanes();
    // In actual size the pictures keep their size: the control grows or shrinks by the bar.
    if (m_actualSize)
        ResizeToResolution(m_state.resolution);
}

void Vistrel::ResizeToResolution(int index)
{
    if (index < 0 || index >= static_cast<int>(kCameraWidths.size()))
        return;
    // Index 6 is 704 x 576 on a camera of version 506 or later, 1280 x 960 before.
    if (index == 6 && !m_session->IsVersion506()) {
        ResizeToWidth(1280);
        return;
    }
    ResizeToWidth(kCameraWidths.at(static_cast<size_t>(index)));
}

void Vistrel::ResizeToWidth(int width)
{
    // Widened: a host may put any width, and Qt caps a widget's size at QWIDGETSIZE_MAX.
    const qint64 height = qint64{width} * 3 / 4 + StatusBarHeightInLayout();
    resize(width, static_cast<int>(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    updateGeometry();
}

QSize Vistrel::sizeHint() const
{
    return size().isValid() && !size().isEmpty() ? size() : QSize(352, 264);
}

void Vistrel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanes();
}

void Vistrel::paintEvent(QPaintEvent *)
{
    // Only the slivers the pane grid leaves uncovered show through.
    QPainter painter(this);
    painter.fillRect(rect(), OleColorToQColor(m_state.backColor));
}

// ---- status bar hover -----------------------------------------------------------------

void Vistrel::OnPaneMouseMoved(PicturePane *p, QPoint pos)
{
    if (m_statusBar == nullptr || m_state.statusBarCtrl == 2 || m_statusBarVisible ||
        m_statusBar->isVisible())
        return;
    m_hoverPane = p;
    m_hoverPos = p->mapTo(this, pos);
    m_hoverTimer.start();
}

void Vistrel::OnHoverRested()
{
    if (m_statusBar == nullptr || m_state.statusBarCtrl == 2 || m_statusBarVisible)
        return;
    const QPoint now = mapFromGlobal(QCursor::pos());
    const bool cursorKnown = rect().contains(now);
    const QPoint at = cursorKnown ? now : m_hoverPos;
    if (at.y() <= contentsRect().bottom() - m_statusBar->BarHeight())
        return;
    m_statusBar->raise();
    m_statusBar->show();
    m_statusBar->setFocus(Qt::OtherFocusReason);
}

void Vistrel::OnStatusBarFocusLost()
{
    if (m_statusBar != nullptr && !m_statusBarVisible)
        m_statusBar->hide();
}

// ---- the display steps --------------------------------------------------------------

void Vistrel::ShowPicture(const QByteArray &jpeg, int frameRateX100, uint32_t shownFrames,
                          const WorkerDecodedFrame *decoded, bool recorded)
{
    PicturePane *current = PaneForNextPicture();
    if (current == nullptr)
        return;
    ++m_picturesReceived;
    if (ShowOnPane(*current, jpeg, decoded)) {
        m_newestPicture = jpeg;
        // A hidden pane keeps the picture for its next show instead of decoding it.
        if (!current->HasPendingPicture())
            ++m_picturesDisplayed;
    }
    ++m_pictureCounter;
    PublishDisplayTarget();
    if (!recorded) {
        m_recording->Recorder().RecordPicture(reinterpret_cast<const uint8_t *>(jpeg.constData()),
                                              static_cast<size_t>(jpeg.size()));
        UpdateAudioRecording(); // the recorder may have stopped by itself
    }
    if (shownFrames % 10 == 3 && frameRateX100 != 0 && m_statusBar != nullptr)
        m_statusBar->SetPaneText(VistrelStatusBar::Index, FormatFrameRate(frameRateX100));
}

PicturePane *Vistrel::PaneForNextPicture()
{
    if (m_windowAbsent.load() || m_grid.empty())
        return nullptr;
    const int count = PaneCount();
    m_currentPane = static_cast<int>(m_pictureCounter % static_cast<uint32_t>(count));
    PicturePane *current = m_grid.Pane(m_currentPane);
    if (count > 1) {
        PicturePane *previous = m_grid.Pane((m_currentPane + count - 1) % count);
        previous->SetTextColor(Qt::black);
    }
    current->SetOrientation(m_state.rotate);
    current->SetTextColor(OleColorToQColor(m_state.fontColor));
    // The clock is formatted only for the texts that show it, and once a second: this runs
    // for every picture.
    const auto when = [this]() -> const QString & {
        const int64_t second = QDateTime::currentSecsSinceEpoch() + m_clockOffsetSec.load();
        ClockText &clock = m_clockText;
        if (second != clock.second || m_state.dateFormat != clock.dateFormat ||
            m_state.timeFormat != clock.timeFormat) {
            clock.text = FormatDateTime(QDateTime::fromSecsSinceEpoch(second), m_state.dateFormat,
                                        m_state.timeFormat);
            clock.second = second;
            clock.dateFormat = m_state.dateFormat;
            clock.timeFormat = m_state.timeFormat;
        }
        return clock.text;
    };
    switch (m_state.showText.load()) {
    case -1:
        current->SetOverlayText({});
        break;
    case 1:
        current->SetOverlayText(m_state.camName);
        break;
    case 2:
    case 4:
        current->SetOverlayText(when());
        break;
    default:
        current->SetOverlayText(m_state.camName + QLatin1String("  ") + when());
        break;
    }
    return current;
}

bool Vistrel::ShowOnPane(PicturePane &pane, const QByteArray &jpeg,
                         const WorkerDecodedFrame *decoded)
{
    // A decode made for a pane that has since been hidden or resized is not used: the pane
    // decodes the bytes as it would have without the worker.
    const bool fits = decoded != nullptr && decoded->target.decode &&
                      decoded->target == pane.DecodeTarget();
    if (!fits)
        return pane.ShowPicture(jpeg, m_decoder);
    if (!decoded->picture)
        return false; // rejected by the same decoder the pane uses
    // Only the control's own worker decoder makes the pictures that reach here.
    const auto &made = static_cast<const WorkerPicture &>(*decoded->picture);
    pane.ShowDecoded(jpeg, std::shared_ptr<const DecodedPicture>(decoded->picture, &made.picture),
                     m_decoder);
    return true;
}

void Vistrel::PublishDisplayTarget()
{
    DisplayTarget target;
    if (m_state.decodeInBackground && !m_windowAbsent.load() && !m_grid.empty()) {
        const auto count = static_cast<uint32_t>(PaneCount());
        target = m_grid.Pane(static_cast<int>(m_pictureCounter % count))->DecodeTarget();
    }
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
    update();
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
    *count = static_cast<int32_t>(m_picturesReceived & 0x7FFFFFFFu);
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
