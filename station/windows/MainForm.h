// SPDX-License-Identifier: MIT
#pragma once

#include "AudioSwitchboard.h"
#include "PanelCommand.h"
#include "RecordWarningBoxes.h"
#include "UiMode.h"
#include "ViewerGrid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AccessLogWatch;
class AppCfgForm;
class AppEvent;
class LockForm;
class MainFormTimers;
class MainPanel;
class PlaybackForm;
class ViewerInputFilter;
class ViewerLayout;

// The station's main window: sixteen viewers in the current viewer layout, framed by the skinned
// button panel. It only assembles its pieces (viewer grid, panel, timers, input filter) and
// carries out what the panel's buttons and the viewers' clicks ask for. Most commands act on the
// highlighted viewer. GUI thread only.
class MainForm : public QWidget
{
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    // Creates the sixteen controls through the control plugin and offers them to the viewers
    // (ViewerNS); false with error set when the plugin cannot give them.
    bool loadViewers(QString *error, const QString &libraryPath = {});
    ViewerGrid &viewers() { return m_viewers; }
    MainPanel &panel() { return *m_panel; }
    ViewerInputFilter &inputFilter() { return *m_input; }
    MainFormTimers &timers() { return *m_timers; }
    AccessLogWatch &accessLogWatch() { return *m_logWatch; }

    int HledVUID() const { return m_hledVUID; }
    void setHledVUID(int vuid) { m_hledVUID = vuid; }
    UiMode LayoutMode() const { return m_layoutMode; }
    bool isLocked() const { return m_locked; }
    bool isSingleViewActive() const { return m_savedLayout != nullptr; }
    LockForm *lockForm() const { return m_lockForm; }

    void highlightViewer(int vuid);
    void startRec(int vuid);
    void showRecToggle(int vuid);
    void showHledBtn(int vuid, const QString &look);
    void showAudioToggle(int vuid);
    // The select button of a camera that sends no pictures carries a red frame until it does.
    void markLostCamera(int vuid, bool lost);
    void showSingleViewer(int vuid);
    void showUI(UiMode mode);
    void lockUI();
    void unlockUI();
    void refreshEventBox(const AppEvent &event);
    // Applies the panel layout and shows the window (after the login).
    void showForm();
    // A right press at a screen position (pixels): a viewer there is shown alone, or the
    // single view returns to the earlier layout.
    void onRightClick(const QPoint &screenPos);
    // The layout buttons: the layout of that kind becomes current.
    void chooseLayout(int kind);

    // The screen the window is designed against, in twips.
    QSize screenTwips() const;

signals:
    // The window has closed and released the controls, the windows and the configuration
    // file: the station ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onPanelCommand(PanelCommand command);
    void onClickImage(int vuid);
    void layoutViewers(int highlighted);
    void applyPanelLayout();
    void toggleAllAudio();
    void openPlayback();
    void openConfiguration();
    void openCameraWebPage();
    void rotateHighlighted();
    bool canConfigure() const;
    void closeStation();

    ViewerGrid m_viewers;
    MainPanel *m_panel;
    ViewerInputFilter *m_input;
    MainFormTimers *m_timers;
    AccessLogWatch *m_logWatch;
    AudioSwitchboard m_audio;
    RecordWarningBoxes m_recordWarnings;
    LockForm *m_lockForm = nullptr;
    QPointer<PlaybackForm> m_playback;
    QPointer<AppCfgForm> m_config;
    std::shared_ptr<ViewerLayout> m_savedLayout;
    int m_savedHledVUID = 0;
    int m_hledVUID = 0;
    UiMode m_layoutMode = UiMode::Normal;
    bool m_locked = false;
    bool m_closed = false;
};
