// SPDX-License-Identifier: MIT
// Capture recording on the control: the recorder's reports shown on the control, and the
// recording properties and SaveCurrentJpg, which the recorder keeps and checks.
#include "VistrelRecording.h"

#include "GuiMailbox.h"
#include "PicturePane.h"
#include "Vistrel.h"
#include "VistrelStatusBar.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>

namespace tavlin
{

namespace
{

// Maps a recorder result to a VResult: success gives ok, a failure without a message gives
// S_FALSE, and a failure with a message gives an error carrying that text.
VResult ToVResult(const PropertyResult &result)
{
    if (result.ok)
        return VResult::ok();
    return result.error.isEmpty() ? VResult::sFalse() : VResult::error(result.error);
}

void ShowWarningBox(QWidget *owner, const QString &caption, const QString &text)
{
    // Only direct children named "recordWarning" are checked, and only visible ones count, so a
    // box that has been hidden does not block a new one.
    for (const QMessageBox *open : owner->findChildren<QMessageBox *>(
             QStringLiteral("recordWarning"), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible() && open->windowTitle() == caption && open->text() == text)
            return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("recordWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

// The recorder is built with this object as its host, so its reports come back through the
// CaptureRecorderHost overrides below.
VistrelRecording::VistrelRecording(Vistrel &control)
    : m_control(control), m_recorder(*this), m_display(ShowWarningBox)
{
    // Both folders start as the working directory at construction. The menu text is read
    // afterwards, so it reflects the recorder's initial state.
    m_recorder.SetDownloadPath(QDir::currentPath());
    m_recorder.SetAviPath(QDir::currentPath());
    m_menuText = m_recorder.RecordMenuText();
    // The gap timer is single-shot and fires once, kWorkerReportGapMs after ShowFromWorker last
    // started it.
    m_reportGap.setSingleShot(true);
    m_reportGap.setInterval(kWorkerReportGapMs);
    connect(&m_reportGap, &QTimer::timeout, this, &VistrelRecording::OnReportGapEnded);
}

QImage VistrelRecording::IndicatorIcon(int icon)
{
    // The icon is 16 by 16 and starts transparent. The half-pixel offsets put the 1-pixel pen on
    // pixel centres. kIconStop and any unknown value fall to the grey square.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    switch (icon) {
    case CaptureRecorder::kIconAvi: // recording into a film: a red dot
        painter.setBrush(QColor(220, 0, 0));
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    case CaptureRecorder::kIconJpeg: // single pictures: a green square
        painter.setBrush(QColor(0, 170, 0));
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    default: // stopped: a grey square
        painter.setBrush(QColor(128, 128, 128));
        painter.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    }
    return image;
}

void VistrelRecording::SetMailbox(std::shared_ptr<GuiMailbox> mailbox)
{
    m_mailbox = std::move(mailbox);
}

void VistrelRecording::SetWriteInBackground(bool on)
{
    // The mailbox is shared: a failure the writer finds after the control has gone is dropped
    // with the closed mailbox.
    CaptureRecorder::PostFn post;
    // A poster is given only while writing in the background with a mailbox set. Otherwise the
    // recorder gets an empty PostFn.
    if (on && m_mailbox)
        post = [mailbox = m_mailbox](std::function<void()> call) {
            mailbox->Post(std::move(call));
        };
    m_recorder.SetWriteInBackground(on, std::move(post));
}

template <typename F> void VistrelRecording::Defer(F &&keep)
{
    // The report is merged under the lock: optional fields take the newest value and warnings are
    // appended. Only the first report since the last show posts a call. Without a mailbox, reports
    // pile up and nothing is posted.
    std::lock_guard lock(m_fromWorkerMutex);
    keep(m_fromWorker);
    if (m_showPosted || !m_mailbox)
        return;
    m_showPosted = true;
    // The mailbox is closed before this object goes, and drops the call then.
    m_mailbox->Post([this] { ShowFromWorker(); });
}

void VistrelRecording::ShowFromWorker()
{
    FromWorker shown;
    {
        // m_showPosted stays set: reports that come during the gap are kept for its end.
        std::lock_guard lock(m_fromWorkerMutex);
        // The batch is taken and the shared one left empty. The lock is released before the GUI
        // work, so the worker is not held up by the drawing.
        shown = std::exchange(m_fromWorker, {});
    }
    // The gap starts before the reports are shown. m_showPosted is cleared only when a gap ends
    // with nothing kept.
    m_reportGap.start();
    // The kept reports are replayed through the host methods, which now take their window-thread
    // path, in this order: status, indicators, menu text, warnings.
    if (shown.status)
        ShowRecordStatus(*shown.status);
    for (int slot = 0; slot < 2; ++slot) {
        if (shown.indicators[slot])
            ShowIndicator(slot, *shown.indicators[slot]);
    }
    if (shown.menuText)
        SetRecordMenuText(*shown.menuText);
    for (const auto &[caption, text] : shown.warnings)
        PostWarning(caption, text);
    emit ReportedFromWorker();
}

void VistrelRecording::OnReportGapEnded()
{
    {
        std::lock_guard lock(m_fromWorkerMutex);
        // For example, the worker reports at 0, 50 and 120 ms. The first report posts a show, the
        // other two are kept during the gap, and the gap's end shows them as one batch and starts
        // a new gap.
        if (m_fromWorker.IsEmpty()) {
            m_showPosted = false;
            return;
        }
    }
    ShowFromWorker();
}

const QImage &VistrelRecording::CachedIcon(int icon)
{
    // Each icon is drawn once and cached. The returned reference stays valid because std::map does
    // not move its elements on insertion.
    auto found = m_icons.find(icon);
    if (found == m_icons.end())
        found = m_icons.emplace(icon, IndicatorIcon(icon)).first;
    return found->second;
}

void VistrelRecording::ShowRecordStatus(const QString &text)
{
    if (!OnWindowThread()) {
        // Capturing `text` by reference works here because Defer calls the lambda before it
        // returns.
        Defer([&](FromWorker &w) { w.status = text; });
        return;
    }
    if (VistrelStatusBar *bar = m_control.StatusBar())
        bar->SetPaneText(VistrelStatusBar::Misc, text);
}

void VistrelRecording::ShowIndicator(int slot, int icon)
{
    if (!OnWindowThread()) {
        // Any slot other than 0 is kept as slot 1, matching the two-entry array.
        Defer([&](FromWorker &w) { w.indicators[slot == 0 ? 0 : 1] = icon; });
        return;
    }
    // The indicator goes on the current pane. If there is none, it is dropped.
    if (PicturePane *pane = m_control.Pane(m_control.CurrentPane()))
        pane->SetIndicator(slot, CachedIcon(icon), true);
}

void VistrelRecording::SetRecordMenuText(const QString &text)
{
    if (!OnWindowThread()) {
        Defer([&](FromWorker &w) { w.menuText = text; });
        return;
    }
    // The text is kept for RecordMenuText and then announced through the signal.
    m_menuText = text;
    emit RecordMenuTextChanged(text);
}

void VistrelRecording::PostWarning(const QString &caption, const QString &text)
{
    // Shown once the picture handler has returned: a box opened from inside it would hold up
    // the picture that caused the failure.
    if (caption.isEmpty() || text.isEmpty())
        return;
    if (!OnWindowThread()) {
        // Warnings from the worker are appended in order; unlike the other reports, none is
        // overwritten.
        Defer([&](FromWorker &w) { w.warnings.emplace_back(caption, text); });
        return;
    }
    // With RecordWarningEvents on, the warning goes to the host as an event and no box is queued.
    if (m_warningsAsEvents) {
        m_control.PostRecordWarning(caption, text); // fired from the control's queue
        return;
    }
    m_pending.push_back({caption, text});
    // Only the first pending warning queues a ShowPendingWarnings call. Warnings added before it
    // runs join that same batch.
    if (m_pending.size() == 1)
        QMetaObject::invokeMethod(this, &VistrelRecording::ShowPendingWarnings,
                                  Qt::QueuedConnection);
}

void VistrelRecording::ShowPendingWarnings()
{
    std::vector<Warning> pending;
    // Swapping empties the queue before any display runs, so a warning posted during display
    // starts a new queued call.
    pending.swap(m_pending);
    for (const Warning &w : pending)
        m_display(&m_control, w.caption, w.text);
}

// ---- the control's recording properties ------------------------------------------------

#define VISTREL_RECORD_INT(Name, Setter)                                                           \
    VResult Vistrel::get_##Name(int32_t *value)                                                    \
    {                                                                                              \
        *value = static_cast<int32_t>(m_recording->Recorder().Name());                             \
        return VResult::ok();                                                                      \
    }                                                                                              \
    VResult Vistrel::put_##Name(int32_t value)                                                     \
    {                                                                                              \
        return ToVResult(m_recording->Recorder().Setter(value));                                   \
    }
#define VISTREL_RECORD_TEXT(Name, Setter)                                                          \
    VResult Vistrel::get_##Name(QString *value)                                                    \
    {                                                                                              \
        *value = m_recording->Recorder().Name();                                                   \
        return VResult::ok();                                                                      \
    }                                                                                              \
    VResult Vistrel::put_##Name(const QString &value)                                              \
    {                                                                                              \
        m_recording->Recorder().Setter(value);                                                     \
        return VResult::ok();                                                                      \
    }

VISTREL_RECORD_INT(DownloadNum, SetDownloadNum)
VISTREL_RECORD_INT(DownType, SetDownType)
VISTREL_RECORD_INT(DownloadSize, SetDownloadSize)
VISTREL_RECORD_INT(DownloadTime, SetDownloadTime)
VISTREL_RECORD_INT(SaveIntervalNum, SetSaveIntervalNum)
VISTREL_RECORD_INT(DownAviType, SetDownAviType)
VISTREL_RECORD_INT(AviDownNum, SetAviDownNum)
VISTREL_RECORD_INT(AviTotalSize, SetAviTotalSize)
VISTREL_RECORD_INT(AviTotalTime, SetAviTotalTime)
VISTREL_RECORD_INT(AviFrame, SetAviFrame)
VISTREL_RECORD_INT(AviSaveIntervalNum, SetAviSaveIntervalNum)
VISTREL_RECORD_INT(JpgNumInAvi, SetJpgNumInAvi)
VISTREL_RECORD_TEXT(DownloadPath, SetDownloadPath)
VISTREL_RECORD_TEXT(DownloadPrefix, SetDownloadPrefix)
VISTREL_RECORD_TEXT(AviPath, SetAviPath)
VISTREL_RECORD_TEXT(AviPre, SetAviPre)

VISTREL_RECORD_INT(PreRecordBytes, SetPreRecordBytes)

VResult Vistrel::get_PreRecordSeconds(int32_t *seconds)
{
    *seconds = m_recording->Recorder().PreRecordSeconds();
    return VResult::ok();
}

VResult Vistrel::put_PreRecordSeconds(int32_t seconds)
{
    // The audio is updated whether or not the recorder accepted the value. The recorder's result
    // is still what the put returns.
    const VResult result = ToVResult(m_recording->Recorder().SetPreRecordSeconds(seconds));
    UpdateAudioRecording(); // the kept sound comes from the audio thread
    return result;
}

VResult Vistrel::get_Download(int32_t *on)
{
    // The value as put; 0 once the recording has stopped by itself (a failed write).
    *on = m_recording->Recorder().Download() ? m_state.download : 0;
    return VResult::ok();
}

VResult Vistrel::put_Download(int32_t on)
{
    // The value is stored whatever the recorder answers. get_Download reports it only while the
    // recorder's Download() is true.
    m_state.download = on;
    const VResult result = ToVResult(m_recording->Recorder().SetDownload(on != 0));
    PublishRtspTarget(); // an RTSP camera encodes its pictures for a series only while asked
    return result;
}

VResult Vistrel::get_Avi(int32_t *on)
{
    // Camera kind 2 with an RTSP camera reads the Matroska recorder. Otherwise, including kind 2
    // before the RTSP camera exists, the capture recorder is read.
    const bool recording =
        m_state.cameraKind == 2 && m_rtsp ? RtspRecording() : m_recording->Recorder().Avi();
    *on = recording ? 1 : 0;
    return VResult::ok();
}

VResult Vistrel::SaveCurrentJpg(const QString &fileName)
{
    // An empty name returns S_FALSE. Kind 2 saves from the RTSP pipeline. The other kinds save the
    // newest picture bytes, and SaveCurrentJpg returning 0 means success.
    if (fileName.isEmpty())
        return VResult::sFalse();
    if (m_state.cameraKind == 2)
        return SaveRtspJpg(fileName);
    const int failed = CaptureRecorder::SaveCurrentJpg(
        fileName, reinterpret_cast<const uint8_t *>(m_newestPicture.constData()),
        static_cast<size_t>(m_newestPicture.size()));
    return failed == 0 ? VResult::ok() : VResult::sFalse();
}

CaptureRecorder &Vistrel::Recorder()
{
    return m_recording->Recorder();
}

} // namespace tavlin
