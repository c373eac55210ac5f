// SPDX-License-Identifier: MIT
#pragma once

#include "CaptureRecorder.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QWidget;

namespace tavlin
{

class GuiMailbox;
class Vistrel;

// The control's side of capture recording: owns the recorder and shows what it reports on the
// control (status pane "Misc", indicator icons of the newest pane, the menu text) and its
// warnings as message boxes once the picture that caused them has been handled. What the
// recorder reports from the stream worker (background writing) is kept and shown by one queued
// call on the window thread, however many pictures it covers; a report that follows within
// kWorkerReportGapMs of the last one shown waits for the end of that gap, so a recording worker
// that reports every picture wakes the window thread a few times a second, not thirty.
class VistrelRecording : public QObject, public CaptureRecorderHost
{
    Q_OBJECT
public:
    // Shows one warning; the default opens a window-modal box on `owner` and returns at once,
    // so the pictures go on while it is up. It opens none while a box of the same caption and
    // text is still open on `owner`: a full disk fails every new start the same way.
    using WarningDisplay =
        std::function<void(QWidget *owner, const QString &caption, const QString &text)>;

    static constexpr int kWorkerReportGapMs = 200;

    explicit VistrelRecording(Vistrel &control);

    // The control's queue to its window thread, for what the recorder reports from elsewhere
    // and for its writer's failures.
    void SetMailbox(std::shared_ptr<GuiMailbox> mailbox);
    // WriteInBackground.
    void SetWriteInBackground(bool on);

    CaptureRecorder &Recorder() { return m_recorder; }
    const CaptureRecorder &Recorder() const { return m_recorder; }
    QString RecordMenuText() const { return m_menuText; }
    void SetWarningDisplay(WarningDisplay display) { m_display = std::move(display); }
    // RecordWarningEvents: warnings go to the host as events instead of boxes.
    void SetWarningsAsEvents(bool on) { m_warningsAsEvents = on; }
    bool WarningsAsEvents() const { return m_warningsAsEvents; }

    // The icon drawn for kIconAvi, kIconStop and kIconJpeg.
    static QImage IndicatorIcon(int icon);

    // CaptureRecorderHost
    void ShowRecordStatus(const QString &text) override;
    void ShowIndicator(int slot, int icon) override;
    void SetRecordMenuText(const QString &text) override;
    void PostWarning(const QString &caption, const QString &text) override;

signals:
    void RecordMenuTextChanged(const QString &text);
    // What the recorder reported from another thread has been shown (it may have stopped).
    void ReportedFromWorker();

private:
    // What the recorder reported off the window thread, not yet shown.
    struct FromWorker {
        std::optional<QString> status;
        std::optional<int> indicators[2];
        std::optional<QString> menuText;
        std::vector<std::pair<QString, QString>> warnings;

        bool IsEmpty() const
        {
            return !status && !indicators[0] && !indicators[1] && !menuText && warnings.empty();
        }
    };

    void ShowPendingWarnings();
    bool OnWindowThread() const { return std::this_thread::get_id() == m_windowThread; }
    // Keeps a report for the window thread, and asks it once to show what it has.
    template <typename F> void Defer(F &&keep);
    void ShowFromWorker();
    // The gap after a shown report has ended: shows what came meanwhile, if anything.
    void OnReportGapEnded();
    const QImage &CachedIcon(int icon);

    Vistrel &m_control;
    CaptureRecorder m_recorder;
    QString m_menuText;
    WarningDisplay m_display;
    bool m_warningsAsEvents = false;
    struct Warning {
        QString caption;
        QString text;
    };
    std::vector<Warning> m_pending;

    const std::thread::id m_windowThread = std::this_thread::get_id();
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::mutex m_fromWorkerMutex;
    FromWorker m_fromWorker; // guarded by m_fromWorkerMutex
    // A show is queued, or the gap after the last one has not ended yet.
    bool m_showPosted = false; // guarded by m_fromWorkerMutex
    QTimer m_reportGap;
    std::map<int, QImage> m_icons;
};

} // namespace tavlin
