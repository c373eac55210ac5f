// SPDX-License-Identifier: MIT
#include "MainForm.h"

#include "AccessLogWatch.h"
#include "AlarmMsgForm.h"
#include "AppCfgForm.h"
#include "AppConfigNS.h"
#include "AppEvent.h"
#include "AppEventNS.h"
#include "Authority.h"
#include "CalendarForm.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"
#include "CameraWebPage.h"
#include "DriveForecastSource.h"
#include "EventBox.h"
#include "ImageNS.h"
#include "InputForm.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "LayoutNS.h"
#include "LockForm.h"
#include "Logger.h"
#include "MainFormTimers.h"
#include "MainPanel.h"
#include "MsgForm.h"
#include "PictureButton.h"
#include "PlaybackForm.h"
#include "Viewer.h"
#include "ViewerArea.h"
#include "ViewerInputFilter.h"
#include "ViewerLayout.h"
#include "ViewerNS.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace
{

// nullptr when there is no viewer at the index or it has no camera.
Camera *cameraOf(int vuid)
{
    Viewer *viewer = ViewerNS::getViewer(vuid);
    return viewer != nullptr ? viewer->getCamera() : nullptr;
}

// A missing control, or one whose get_Audio leaves the value alone, reads as 0.
int32_t readAudio(tavlin::IVistrel *control)
{
    int32_t value = 0;
    if (control != nullptr)
        control->get_Audio(&value);
    return value;
}

} // namespace

// m_audio reaches the viewer controls only through these two callbacks. A viewer without a control
// reads 0 and ignores writes.
MainForm::MainForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_panel(new MainPanel(this)),
      m_input(new ViewerInputFilter(this)), m_timers(new MainFormTimers(this)),
      m_logWatch(new AccessLogWatch(this)),
      m_audio([this](int i) { return readAudio(m_viewers.viewer(i)); },
              [this](int i, int32_t value) {
                  if (tavlin::IVistrel *control = m_viewers.viewer(i))
                      control->put_Audio(value);
              })
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Varnex"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    setPalette(palette);
    setGeometry(0, 0, 1024, 768);

    connect(m_panel, &MainPanel::commandIssued, this, &MainForm::onPanelCommand);
    connect(m_panel, &MainPanel::selectClicked, this, &MainForm::highlightViewer);
    // Each clock tick also refreshes the tooltip with the current drive forecast text.
    connect(m_timers, &MainFormTimers::clockTextChanged, this, [this](const QString &text) {
        m_panel->clockLabel()->setText(text);
        m_panel->clockLabel()->setToolTip(DriveForecastSource::currentText());
    });
    // The periodic refresh redraws only the selected viewer's record toggle, because showRecToggle
    // ignores other viewers.
    connect(m_timers, &MainFormTimers::recToggleRefreshDue, this,
            [this] { showRecToggle(m_hledVUID); });
    connect(m_timers, &MainFormTimers::viewerButtonRefreshDue, this,
            [this](int i) { showHledBtn(i, QString()); });
    connect(m_input, &ViewerInputFilter::rightPressed, this, &MainForm::onRightClick);
    connect(m_input, &ViewerInputFilter::escapePressed, this, [this] { showUI(UiMode::Normal); });

    // The shared camera event source names the viewer by its index.
    CameraEvents &events = CameraEvents::instance();
    connect(&events, &CameraEvents::imageClicked, this,
            [this](int index, int, int) { onClickImage(index); });
    connect(&events, &CameraEvents::cameraOpened, this,
            [this](int index) { showHledBtn(index, QString()); });
    connect(&events, &CameraEvents::recordingChanged, this, &MainForm::showRecToggle);
    connect(&events, &CameraEvents::audioChanged, this,
            [this](int) { showAudioToggle(m_hledVUID); });
    // Motion goes to the event box and the alarm window. A null event is skipped entirely.
    connect(&events, &CameraEvents::motionDetected, this,
            [this](int, const std::shared_ptr<AppEvent> &event) {
                if (!event)
                    return;
                refreshEventBox(*event);
                AlarmMsgForm::addMsg(event->Desc());
            });
    connect(&events, &CameraEvents::cameraLost, this,
            [this](int index, const std::shared_ptr<AppEvent> &event) {
                // The lost camera's button is marked before the null check, so a lost camera is
                // marked even without an event.
                markLostCamera(index, true);
                if (!event)
                    return;
                refreshEventBox(*event);
                AlarmMsgForm::addMsg(event->Desc());
            });
    // A returning camera clears the mark and updates the event box, with no alarm message.
    connect(&events, &CameraEvents::cameraBack, this,
            [this](int index, const std::shared_ptr<AppEvent> &event) {
                markLostCamera(index, false);
                if (event)
                    refreshEventBox(*event);
            });
    connect(&events, &CameraEvents::recordWarning, this,
            [this](int index, const QString &caption, const QString &text,
                   const std::shared_ptr<AppEvent> &event) {
                if (event)
                    refreshEventBox(*event);
                // The warning names the camera counted from one: index 0 is shown as camera 1.
                m_recordWarnings.show(this, index + 1, caption, text);
            });
    connect(m_logWatch, &AccessLogWatch::eventAdded, this,
            [this](const std::shared_ptr<AppEvent> &event) {
                if (event)
                    refreshEventBox(*event);
            });
    // A storage alarm has no window of its own. It goes to the event box and the system beep.
    connect(&events, &CameraEvents::storageAlarm, this,
            [this](const std::shared_ptr<AppEvent> &event) {
                if (!event)
                    return;
                refreshEventBox(*event);
                QApplication::beep();
            });

    // Loading: the panel in place, the first viewer selected, input watched, audio as it is.
    applyPanelLayout();
    // Viewer 0's select button starts with the click look.
    showHledBtn(0, ImageNS::kClickLook);
    m_input->install();
    m_audio.reset();
    m_timers->start();
}

// Mirrors closeStation's teardown for a form destroyed without being closed. Timers and input stop
// first, so nothing reaches the controls while they are being stopped.
MainForm::~MainForm()
{
    m_timers->stop();
    m_input->remove();
    // The controls go before anything they might still call back into.
    ViewerNS::stopAll();
    m_viewers.destroyAll();
}

// Returns false as soon as m_viewers.create fails, changing nothing else.
bool MainForm::loadViewers(QString *error, const QString &libraryPath)
{
    if (!m_viewers.create(this, error, libraryPath))
        return false;
    // From here on, ViewerNS asks this form for a viewer's control by index.
    ViewerNS::setControlSource([this](int index) { return m_viewers.viewer(index); });
    // Viewers created before the controls existed take theirs now.
    for (int i = 0; i < ViewerGrid::kViewers; ++i) {
        if (Viewer *viewer = ViewerNS::getViewer(i); viewer && !viewer->RealObject())
            viewer->setRealObject(m_viewers.viewer(i));
    }
    // The panel stays above the viewers, in its own order (raising reorders the list, hence
    // the copy).
    const QObjectList panelFirst = children();
    // Each child not named Viewers_... is raised in turn, so later children end on top and the
    // panel keeps its own stacking above the viewers.
    for (QObject *child : panelFirst) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget != nullptr && !widget->objectName().startsWith(QLatin1String("Viewers_")))
            widget->raise();
    }
    layoutViewers(m_hledVUID);
    return true;
}

// Screen size in twips: the window's screen, else the primary screen, else 1024x768 pixels,
// multiplied by TwipRect::kTwipsPerPixel.
QSize MainForm::screenTwips() const
{
    const QScreen *shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QSize pixels = shown != nullptr ? shown->geometry().size() : QSize(1024, 768);
    return pixels * TwipRect::kTwipsPerPixel;
}

// Out-of-range indices are ignored. The old button is redrawn after m_hledVUID changes, so
// showHledBtn no longer forces its click look and it falls back to on or normal by its camera.
void MainForm::highlightViewer(int vuid)
{
    if (vuid < 0 || vuid >= ViewerGrid::kViewers)
        return;
    const int old = m_hledVUID;
    m_hledVUID = vuid;
    showHledBtn(vuid, ImageNS::kClickLook);
    if (old != vuid)
        showHledBtn(old, QString());
    layoutViewers(vuid);
    showRecToggle(vuid);
    showAudioToggle(vuid);
}

// Does nothing until both a layout and the controls exist. Each viewer is placed or hidden. A
// viewer is told it is shown alone only when placed under kind 1, the layout showSingleViewer
// switches to.
void MainForm::layoutViewers(int highlighted)
{
    const std::shared_ptr<ViewerLayout> layout = LayoutNS::getViewerLayout();
    if (!layout || !m_viewers.isCreated())
        return;
    const ViewerArea area = ViewerArea::forScreen(QSizeF(screenTwips()), m_layoutMode);
    const ViewerLayout::Placements placements = layout->layout(highlighted, area);
    for (int i = 0; i < ViewerGrid::kViewers; ++i) {
        if (placements[i])
            m_viewers.place(i, *placements[i]);
        else
            m_viewers.hide(i);
        if (Viewer *viewer = ViewerNS::getViewer(i))
            viewer->setShownAlone(placements[i] && layout->kind() == 1);
    }
}

void MainForm::startRec(int vuid)
{
    CameraNS::toggleRec(vuid);
    showRecToggle(vuid);
}

// Only the selected viewer's state is shown, so recording events from other cameras leave the
// toggle alone.
void MainForm::showRecToggle(int vuid)
{
    Camera *camera = cameraOf(vuid);
    if (camera == nullptr || vuid != m_hledVUID)
        return;
    if (PictureButton *toggle = m_panel->button(QStringLiteral("RecToggle")))
        toggle->setLook(camera->isRecording() ? ImageNS::kClickLook : ImageNS::kNormalLook);
}

// An empty look picks on or normal by the camera's connection, and the selected viewer always
// shows the click look. Example: with viewer 0 selected, cameraOpened for viewer 2 gives it on if
// connected, but for viewer 0 it stays click.
void MainForm::showHledBtn(int vuid, const QString &look)
{
    PictureButton *button =
        vuid >= 0 && vuid < ViewerGrid::kViewers ? m_panel->selectButton(vuid) : nullptr;
    if (button == nullptr)
        return;
    QString shown = look;
    if (shown.isEmpty()) {
        Camera *camera = cameraOf(vuid);
        shown =
            camera != nullptr && camera->isConnected() ? ImageNS::kOnLook : ImageNS::kNormalLook;
    }
    if (vuid == m_hledVUID)
        shown = ImageNS::kClickLook;
    button->setLook(shown);
}

void MainForm::markLostCamera(int vuid, bool lost)
{
    PictureButton *button =
        vuid >= 0 && vuid < ViewerGrid::kViewers ? m_panel->selectButton(vuid) : nullptr;
    if (button != nullptr)
        button->setMarked(lost);
}

// The audio state is read from the control each time, not kept here.
void MainForm::showAudioToggle(int vuid)
{
    if (PictureButton *toggle = m_panel->button(QStringLiteral("AudioToggle")))
        toggle->setLook(readAudio(m_viewers.viewer(vuid)) != 0 ? ImageNS::kOnLook
                                                               : ImageNS::kNormalLook);
}

// The selected viewer's toggle is redrawn as well, because toggling all audio may change its
// state.
void MainForm::toggleAllAudio()
{
    m_audio.toggleAll();
    if (PictureButton *toggle = m_panel->button(QStringLiteral("AllAudioOffToggle")))
        toggle->setLook(m_audio.allAudioOff() ? ImageNS::kOnLook : ImageNS::kNormalLook);
    showAudioToggle(m_hledVUID);
}

// Toggles single view. A saved layout means single view is on, so the saved layout and selection
// are put back. Otherwise the current ones are saved and kind 1 is shown on vuid. If kind 1 is
// already current with nothing saved, nothing happens.
void MainForm::showSingleViewer(int vuid)
{
    if (m_savedLayout) {
        LayoutNS::setViewerLayout(std::move(m_savedLayout));
        // After the reset nothing is left in m_savedLayout, so the next call enters single view
        // again.
        m_savedLayout.reset();
        highlightViewer(m_savedHledVUID);
        return;
    }
    const std::shared_ptr<ViewerLayout> current = LayoutNS::getViewerLayout();
    if (current && current->kind() == 1)
        return;
    m_savedLayout = current;
    m_savedHledVUID = m_hledVUID;
    LayoutNS::setViewerLayout(ViewerLayout::create(1));
    highlightViewer(vuid);
}

// The screen point becomes window pixels, then twips, the units viewerAt takes. A miss (negative)
// does nothing.
void MainForm::onRightClick(const QPoint &screenPos)
{
    const QPoint inWindow = mapFromGlobal(screenPos);
    const int hit = m_viewers.viewerAt(double(inWindow.x()) * TwipRect::kTwipsPerPixel,
                                       double(inWindow.y()) * TwipRect::kTwipsPerPixel);
    if (hit >= 0)
        showSingleViewer(hit);
}

void MainForm::onClickImage(int vuid)
{
    // The image click selects only when the input filter reports a left press.
    if (m_input->takeMouseClick() == ViewerInputFilter::LeftPress)
        highlightViewer(vuid);
}

// A new layout is made only for a different kind, so choosing the current kind keeps the same
// object. The viewers are laid out again either way.
void MainForm::chooseLayout(int kind)
{
    const std::shared_ptr<ViewerLayout> current = LayoutNS::getViewerLayout();
    if (!current || current->kind() != kind)
        LayoutNS::setViewerLayout(ViewerLayout::create(kind));
    layoutViewers(m_hledVUID);
}

// Escape is armed only on entering full screen; the filter's escapePressed returns to normal mode.
void MainForm::showUI(UiMode mode)
{
    m_layoutMode = mode;
    applyPanelLayout();
    if (mode == UiMode::FullScreen)
        m_input->armEscape();
}

// In normal mode the event box shows only once some event exists. highlightViewer then redraws the
// buttons and the viewers for the new mode.
void MainForm::applyPanelLayout()
{
    if (const std::shared_ptr<PanelLayout> panel = LayoutNS::getPanelLayout())
        panel->applyMainForm(this, screenTwips(), m_layoutMode);
    if (m_layoutMode == UiMode::Normal)
        m_panel->eventBox()->setVisible(AppEventNS::getLastEvent() != nullptr);
    highlightViewer(m_hledVUID);
}

// A second lock is ignored. The lock window is made once and reused, and lock blocks in its exec
// until unlocked.
void MainForm::lockUI()
{
    if (m_locked)
        return;
    m_locked = true;
    m_panel->setLocked(true);
    if (m_lockForm == nullptr) {
        m_lockForm = new LockForm(this);
        connect(m_lockForm, &LockForm::unlocked, this, &MainForm::unlockUI);
    }
    m_lockForm->lock();
}

// Reached from the lock window's unlocked signal after it has already closed itself, so
// closeUnlocked returns early.
void MainForm::unlockUI()
{
    m_panel->setLocked(false);
    m_locked = false;
    if (m_lockForm != nullptr)
        m_lockForm->closeUnlocked();
}

void MainForm::refreshEventBox(const AppEvent &event)
{
    // The limit is read from the configuration at each event, so a lowered MaxNumEvent takes
    // effect at the next one.
    m_panel->eventBox()->addEvent(event.Time(), event.Desc(), AppConfigNS::appConfig().MaxNumEvent);
    // In full screen the box is hidden again, because addEvent shows it.
    if (m_layoutMode == UiMode::FullScreen)
        m_panel->eventBox()->hide();
}

// The panel is laid out and the clock filled before the window appears.
void MainForm::showForm()
{
    applyPanelLayout();
    m_timers->clockTick();
    show();
    raise();
    activateWindow();
}

bool MainForm::canConfigure() const
{
    const UserNS::UserPtr user = Authority::currentUser();
    // With no current user, nothing may be configured.
    return user && user->Authority().canConfigure();
}

void MainForm::onPanelCommand(PanelCommand command)
{
    // Layout buttons map to a kind and are handled before the switch.
    if (const std::optional<int> layout = PanelCommands::layoutOf(command)) {
        chooseLayout(*layout);
        return;
    }
    switch (command) {
    case PanelCommand::Record:
        startRec(m_hledVUID);
        break;
    case PanelCommand::Snapshot:
        if (Camera *camera = cameraOf(m_hledVUID))
            camera->snapshot();
        break;
    case PanelCommand::Playback:
        openPlayback();
        break;
    case PanelCommand::FullScreen:
        showUI(UiMode::FullScreen);
        break;
    case PanelCommand::ShowPanel:
        showUI(UiMode::Normal);
        break;
    case PanelCommand::Rotate180:
        rotateHighlighted();
        break;
    case PanelCommand::Lock:
        lockUI();
        break;
    case PanelCommand::AppConfiguration:
        openConfiguration();
        break;
    case PanelCommand::CameraWebPage:
        openCameraWebPage();
        break;
    case PanelCommand::AllAudioOff:
        toggleAllAudio();
        break;
    case PanelCommand::Audio:
        m_audio.toggleViewer(m_hledVUID);
        showAudioToggle(m_hledVUID);
        break;
    case PanelCommand::Minimize:
        showMinimized();
        break;
    case PanelCommand::Exit:
        close();
        break;
    default: // the layouts, chosen above
        break;
    }
}

// Flips the rotation: any non-zero value becomes 0, and 0 becomes 1.
void MainForm::rotateHighlighted()
{
    tavlin::IVistrel *control = m_viewers.viewer(m_hledVUID);
    if (control == nullptr)
        return;
    int32_t rotate = 0;
    control->get_Rotate(&rotate);
    control->put_Rotate(rotate != 0 ? 0 : 1);
}

// Made once and then only shown and raised. The QPointer turns null if the form is deleted, and
// the next opening then builds a new one.
void MainForm::openPlayback()
{
    if (m_playback.isNull()) {
        // Its events (a camera folder replaced by the default one) arise from its first camera
        // on, while it is being made: the event box is told through the handler it is made
        // with.
        m_playback = new PlaybackForm(
            this, [this](const std::shared_ptr<AppEvent> &event) { refreshEventBox(*event); });
    }
    m_playback->show();
    m_playback->raise();
}

void MainForm::openConfiguration()
{
    // Without a user allowed to configure, the click does nothing.
    if (!canConfigure())
        return;
    if (m_config.isNull()) {
        m_config = new AppCfgForm(this);
        // OK only hides it; its close box discards what was not applied, and the next
        // opening shows the settings as they stand.
        m_config->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_config->show();
    m_config->raise();
}

void MainForm::openCameraWebPage()
{
    if (!canConfigure())
        return;
    // Opens the selected camera's host-only URL, again only for users allowed to configure.
    if (Camera *camera = cameraOf(m_hledVUID))
        CameraWebPage::open(camera->getURL(Camera::UrlKind::HostOnly));
}

// Every close, including the Exit button's, runs the shutdown before Qt handles the event.
void MainForm::closeEvent(QCloseEvent *event)
{
    closeStation();
    QWidget::closeEvent(event);
}

void MainForm::closeStation()
{
    // m_closed makes the shutdown run once, whether it starts from closeEvent or elsewhere.
    if (m_closed)
        return;
    m_closed = true;
    // The closing message stays up through the teardown and is removed near the end.
    MsgForm::showMessage(LangMessage::kClosing);
    if (const UserNS::UserPtr user = Authority::currentUser())
        Logger::log(user->LoginID(), LangStrNS::getMessage(LangMessage::kApplicationClosed));
    // Prompt, alarm, playback and configuration windows close before the timers stop and the
    // viewers are destroyed.
    InputForm::closeWindow();
    AlarmMsgForm::closeWindow();
    if (!m_playback.isNull())
        m_playback->close();
    if (!m_config.isNull())
        m_config->close();
    m_timers->stop();
    m_input->remove();
    // Every control is asked to stop at once; destroying them then waits once overall.
    ViewerNS::stopAll();
    m_viewers.destroyAll();
    MsgForm::hideMessage();
    MsgForm::closeWindow();
    // The configuration file is unlocked only after the controls are gone; closed is emitted last.
    AppConfigNS::unlockConfigFile();
    emit closed();
}
