// SPDX-License-Identifier: MIT
#pragma once

#include "CaptureRecorder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tavlin
{

class Vistrel;

// The control's side of capture recording: owns the recorder and shows what it reports on the
// control (status pane "Misc", indicator icons of the newest pane, the menu text) and its
// warnings as message boxes once the picture that caused them has been handled.
class VistrelRecording : public QObject, public CaptureRecorderHost
{
    Q_OBJECT
public:
    // Shows one warning; the default opens a window-modal box on `owner` and returns at once,
    // so the pictures go on while it is up. It opens none while a box of the same caption and
    // text is still open on `owner`: a full disk fails every new start the same way.
    using WarningDisplay =
        std::function<void(QWidget *owner, const QString &caption, const QString &text)>;

    explicit VistrelRecording(Vistrel &control);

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

private:
    void ShowPendingWarnings();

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
};

} // namespace tavlin
