// SPDX-License-Identifier: MIT
#include "AppCfgForm.h"

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraNS.h"
#include "CameraSettingsTab.h"
#include "DriveForecastSource.h"
#include "LangStrNS.h"
#include "ScheduleTab.h"
#include "StationDialogs.h"
#include "TabFieldRows.h"
#include "TextFit.h"
#include "TwipRect.h"
#include "UserNS.h"
#include "ViewerAreaPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace
{
// The window and the controls beside its tabs; then the application and user tabs, whose
// rectangles count from the top of the tab control (TabFieldRows::place).
constexpr DesignControl kDesign[] = {
    {"AppCfgForm", {0, 0, 8895, 6000}},
    {"SSTab1", {0, 0, 6240, 6000}},
    {"Frame1", {6360, 120, 2415, 5175}},
    {"fCamList", {6480, 360, 2160, 4740}},
    {"fBtn1", {6360, 5640, 1080, 240}},
    {"fBtn2", {7680, 5640, 1080, 240}},
    // The application tab.
    {"aLbl3", {240, 540, 2655, 240}},
    {"appCombo1", {3000, 480, 2655, 315}},
    {"aLbl0", {240, 855, 2655, 255}},
    {"aFld0", {3000, 810, 2655, 285}},
    {"aLbl1", {240, 1155, 2655, 255}},
    {"aFld1", {3000, 1110, 2655, 285}},
    {"aLbl2", {240, 1470, 2655, 255}},
    {"aFld2", {3000, 1410, 2655, 285}},
    {"aContRecChk", {240, 1725, 1935, 375}},
    // Below the check box, in the same columns as the fields above.
    {"aLostLbl", {240, 2205, 2655, 255}},
    {"aLostFld", {3000, 2160, 855, 285}},
    {"aForecastDaysLbl", {240, 2580, 4455, 255}},
    {"aForecastDaysFld", {4800, 2535, 855, 285}},
    {"aDriveForecastLbl", {240, 2940, 5760, 2250}},
    {"appFrame", {120, 5325, 6015, 615}},
    {"appImpCfgBtn", {2760, 5565, 1575, 255}},
    {"appExpCfgBtn", {4440, 5565, 1575, 255}},
    // The user tab.
    {"uUserList", {120, 480, 1800, 315}},
    {"uChgPwdBtn", {2040, 510, 1500, 255}},
};

// These texts fill the layout combo box. The chosen text is parsed into InitViewerLayoutType and
// found again by text when the fields load, so a stored value not in this list leaves no item
// selected.
constexpr const char *kLayoutItems[] = {"16", "13", "9", "6", "4", "1"};

// Short texts.
constexpr qint16 kCameraText = 1;
// One caption per tab, in the order the constructor adds the tabs; applyLayout indexes this by
// tab, so its length must match the tab count.
constexpr qint16 kTabTexts[] = {49, 1, 50, 51};
constexpr qint16 kImportText = 14;
constexpr qint16 kExportText = 15;
constexpr qint16 kFilesText = 16;
constexpr qint16 kLayoutText = 17;
constexpr qint16 kSelectText = 18;
constexpr qint16 kContRecText = 27;
constexpr qint16 kChangePwdText = 52;
// Messages.
constexpr qint16 kImportFailed = 6;
constexpr qint16 kWrongPassword = 9;
constexpr qint16 kSaveFailed = 10;
constexpr qint16 kOwnPasswordPrompt = 11;
constexpr qint16 kNewPasswordPrompt = 12;
constexpr qint16 kNewPasswordAgainPrompt = 13;
constexpr qint16 kPasswordsDiffer = 14;
constexpr qint16 kPasswordChanged = 15;
constexpr qint16 kNotAdministrator = 16;
constexpr qint16 kStoredOnOk = 18;
constexpr qint16 kApplying = 24;
constexpr qint16 kSelectCameraMessage = 32;

// Used by both the import and the export file dialogs.
const QString kConfigFilter = QStringLiteral("Config (*.ini)");

using TabFieldRows::inTab;
using TabFieldRows::place;

// A number field of the application tab bound to the setting it shows and stores: a whole
// number in [low, high], else the message refuses it.
struct NumberRow {
    // Indexes m_numberFields; eachFieldOnce checks that every id has exactly one row.
    AppCfgForm::AppField id;
    TabFieldRow row;
    // The info message shown when the field's text is refused.
    qint16 message;
    qint64 low;
    qint64 high;
    // Plain function pointers, made from captureless lambdas, so the table below can be constexpr.
    qint64 (*read)(const AppConfig &config);
    void (*write)(AppConfig &config, qint64 value);
};

// The member's declared type with reference and const removed, so numeric_limits and the cast see
// the plain integer type.
template <auto Setting>
using SettingType = std::remove_cvref_t<decltype(std::declval<AppConfig &>().*Setting)>;

// high defaults to the largest value of the member's type, so no accepted value can wrap when
// stored. Example: a qint16 setting accepts at most 32767, and "40000" is refused.
template <auto Setting>
constexpr NumberRow numberRow(AppCfgForm::AppField id, const TabFieldRow &row, qint16 message,
                              qint64 low = 0,
                              qint64 high = std::numeric_limits<SettingType<Setting>>::max())
{
    return {id,
            row,
            message,
            low,
            high,
            [](const AppConfig &config) -> qint64 { return config.*Setting; },
            [](AppConfig &config, qint64 value) {
                // The value arrives only after numberIn has kept it inside [low, high].
                config.*Setting = static_cast<SettingType<Setting>>(value);
            }};
}

// In the tab's order: the continuous-recording check box stands between the third and fourth.
constexpr NumberRow kNumberRows[] = {
    numberRow<&AppConfig::FreeSpaceAlertPercent>(AppCfgForm::FreeSpacePercentField,
                                                 {"aFld0", "aLbl0", 60, 2}, 26),
    numberRow<&AppConfig::FreeSpaceAlertSize>(AppCfgForm::FreeSpaceSizeField,
                                              {"aFld1", "aLbl1", 61, 6}, 27),
    numberRow<&AppConfig::MaxNumEvent>(AppCfgForm::MaxEventsField, {"aFld2", "aLbl2", 62, 3}, 28),
    numberRow<&AppConfig::CameraLostSec>(
        AppCfgForm::CameraLostField, {"aLostFld", "aLostLbl", 92, 4}, 43,
        AppConfig::kCameraLostMinSec, AppConfig::kCameraLostMaxSec),
    numberRow<&AppConfig::ForecastAlertDays>(AppCfgForm::ForecastDaysField,
                                             {"aForecastDaysFld", "aForecastDaysLbl", 97, 3}, 117),
};
// The check box is created before row 3 (CameraLostField), matching its place in the tab and in
// the keyboard order.
constexpr int kRowsBeforeContRec = 3;

// Compile-time check that each AppField id appears exactly once and that the table has
// AppFieldCount rows, so indexing m_numberFields by id covers every field.
constexpr bool eachFieldOnce()
{
    for (int id = 0; id < AppCfgForm::AppFieldCount; ++id) {
        int rows = 0;
        for (const NumberRow &number : kNumberRows)
            rows += number.id == id ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return std::size(kNumberRows) == AppCfgForm::AppFieldCount;
}
static_assert(eachFieldOnce(), "every number field has exactly one row");

// A whole number in [low, high]; blanks around it allowed.
bool numberIn(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    // Blanks are trimmed, then toLongLong accepts only a whole decimal number: " 42 " passes,
    // while "4.2", "1e3" and "" fail. On a refusal *value is left untouched.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}
} // namespace

AppCfgForm::AppCfgForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    // The object names given here and below match the names in kDesign.
    setObjectName(QStringLiteral("AppCfgForm"));
    setWindowTitle(QStringLiteral("Application Configuration"));
    setFixedSize(WindowDesign::sizeOf(this, kDesign));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    WindowDesign::place(m_tabs, kDesign);
    // Created without a parent; addTab reparents each page to the tab widget.
    m_cameraTab = new CameraSettingsTab;
    m_scheduleTab = new ScheduleTab;
    m_tabs->addTab(buildApplicationTab(), QString());
    m_tabs->addTab(m_cameraTab, QString());
    m_tabs->addTab(m_scheduleTab, QString());
    m_tabs->addTab(buildUserTab(), QString());

    m_camFrame = new QGroupBox(QStringLiteral("Camera List"), this);
    m_camFrame->setObjectName(QStringLiteral("Frame1"));
    WindowDesign::place(m_camFrame, kDesign);
    m_camList = new QListWidget(this);
    m_camList->setObjectName(QStringLiteral("fCamList"));
    WindowDesign::place(m_camList, kDesign);
    m_okBtn = new QPushButton(QStringLiteral("OK"), this);
    m_okBtn->setObjectName(QStringLiteral("fBtn1"));
    WindowDesign::place(m_okBtn, kDesign);
    m_applyBtn = new QPushButton(QStringLiteral("Apply"), this);
    m_applyBtn->setObjectName(QStringLiteral("fBtn2"));
    WindowDesign::place(m_applyBtn, kDesign);

    connect(m_okBtn, &QPushButton::clicked, this, &AppCfgForm::ok);
    connect(m_applyBtn, &QPushButton::clicked, this, &AppCfgForm::apply);
    connect(m_camList, &QListWidget::currentRowChanged, this, &AppCfgForm::onCameraChosen);
    connect(m_tabs, &QTabWidget::currentChanged, this, &AppCfgForm::onTabChanged);
    connect(m_cameraTab->restoreButton(), &QPushButton::clicked, this, &AppCfgForm::restore);
    connect(m_cameraTab->reconnectButton(), &QPushButton::clicked, this, &AppCfgForm::reconnect);
    // The camera is written to the configuration file (empty name) only when one is selected and
    // applyCamera accepts its fields.
    connect(m_cameraTab, &CameraSettingsTab::saveRequested, this, [this] {
        if (m_selectedCamera != nullptr && m_cameraTab->applyCamera(*m_selectedCamera)) {
            m_selectedCamera->save(QString());
        }
    });
    connect(m_cameraTab, &CameraSettingsTab::fieldRefused, this, &AppCfgForm::showRefusedField);

    // applyLayout fills captions, the combo box, the camera list and the fields, so it must run
    // after every widget is built.
    applyLayout();
    m_tabs->setCurrentIndex(ApplicationTab);
    // The first addTab already made tab 0 current, before the connection existed.
    // setCurrentIndex(0) then emits nothing, so the handler is called directly.
    onTabChanged(ApplicationTab);
}

QWidget *AppCfgForm::buildApplicationTab()
{
    auto *tab = new QWidget;
    m_layoutLabel = new QLabel(tab);
    m_layoutLabel->setObjectName(QStringLiteral("aLbl3"));
    place(m_layoutLabel, kDesign);
    m_layoutCombo = new QComboBox(tab);
    m_layoutCombo->setObjectName(QStringLiteral("appCombo1"));
    place(m_layoutCombo, kDesign);
    // The layout takes effect at the next start.
    connect(m_layoutCombo, &QComboBox::activated, this, [this](int index) {
        AppConfigNS::appConfig().InitViewerLayoutType =
            static_cast<qint16>(m_layoutCombo->itemText(index).toInt());
    });
    for (int i = 0; i < int(std::size(kNumberRows)); ++i) {
        // Created in the tab's order, which is also the keyboard's.
        if (i == kRowsBeforeContRec) {
            m_contRec = new QCheckBox(tab);
            m_contRec->setObjectName(QStringLiteral("aContRecChk"));
            place(m_contRec, kDesign);
        }
        const NumberRow &number = kNumberRows[i];
        // add also records each label with its text number in m_numberLabels, which applyLayout
        // uses to set the captions.
        m_numberFields[number.id] = TabFieldRows::add(tab, number.row, kDesign, m_numberLabels);
    }
    m_driveForecast = new QLabel(tab);
    m_driveForecast->setObjectName(QStringLiteral("aDriveForecastLbl"));
    place(m_driveForecast, kDesign);
    m_driveForecast->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_driveForecast->setTextFormat(Qt::PlainText); // mount points are no markup
    m_filesFrame = new QGroupBox(tab);
    m_filesFrame->setObjectName(QStringLiteral("appFrame"));
    place(m_filesFrame, kDesign);
    m_importBtn = new QPushButton(tab);
    m_importBtn->setObjectName(QStringLiteral("appImpCfgBtn"));
    place(m_importBtn, kDesign);
    m_exportBtn = new QPushButton(tab);
    m_exportBtn->setObjectName(QStringLiteral("appExpCfgBtn"));
    place(m_exportBtn, kDesign);
    // Watching the page lets eventFilter refit the files frame whenever the page is resized.
    tab->installEventFilter(this); // the frame follows the page's height
    connect(m_importBtn, &QPushButton::clicked, this, &AppCfgForm::importConfig);
    connect(m_exportBtn, &QPushButton::clicked, this, &AppCfgForm::exportConfig);
    return tab;
}

bool AppCfgForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the application page refit the frame; every event is still passed on.
    if (event->type() == QEvent::Resize && watched == m_filesFrame->parentWidget())
        fitFilesFrame();
    return QWidget::eventFilter(watched, event);
}

void AppCfgForm::fitFilesFrame()
{
    constexpr int kGap = 4;
    // A name missing from the design gives an empty TwipRect.
    const QRect design =
        inTab(WindowDesign::rectOf<DesignControl>(kDesign, m_filesFrame->objectName())
                  .value_or(TwipRect{}));
    const int title = m_filesFrame->fontMetrics().height();
    const int buttons = m_importBtn->height();
    // The height grows past the design's to fit the title, the buttons and two gaps under a larger
    // font. The bottom stays at the design's, or kGap above a shorter page, so the frame grows
    // upward. Example: title 20 px and buttons 22 px need 50, more than a 41 px design.
    const int height = std::max(design.height(), title + buttons + 2 * kGap);
    const int bottom = std::min(design.bottom(), m_filesFrame->parentWidget()->height() - kGap);
    m_filesFrame->setGeometry(design.x(), bottom - height + 1, m_filesFrame->width(), height);
    // The buttons sit centred in the space below the title.
    const int buttonY = m_filesFrame->y() + title + (height - title - buttons) / 2;
    m_importBtn->move(m_importBtn->x(), buttonY);
    m_exportBtn->move(m_exportBtn->x(), buttonY);
}

QWidget *AppCfgForm::buildUserTab()
{
    auto *tab = new QWidget;
    m_userList = new QComboBox(tab);
    m_userList->setObjectName(QStringLiteral("uUserList"));
    place(m_userList, kDesign);
    m_changePwdBtn = new QPushButton(tab);
    m_changePwdBtn->setObjectName(QStringLiteral("uChgPwdBtn"));
    place(m_changePwdBtn, kDesign);
    connect(m_changePwdBtn, &QPushButton::clicked, this, &AppCfgForm::changePassword);
    return tab;
}

void AppCfgForm::applyLayout()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Each tab's caption comes from kTabTexts, indexed by the tab's position.
        m_tabs->setTabText(i, LangStrNS::getString(kTabTexts[i]));
    }
    m_layoutLabel->setText(LangStrNS::getString(kLayoutText));
    for (const auto &[label, number] : m_numberLabels) {
        static_cast<QLabel *>(label)->setText(LangStrNS::getString(number));
    }
    m_contRec->setText(LangStrNS::getString(kContRecText));
    m_filesFrame->setTitle(LangStrNS::getString(kFilesText));
    m_importBtn->setText(LangStrNS::getString(kImportText));
    m_exportBtn->setText(LangStrNS::getString(kExportText));
    m_changePwdBtn->setText(LangStrNS::getString(kChangePwdText));
    m_cameraTab->applyCaptions();
    m_scheduleTab->applyCaptions();

    // Refilling loses the selection; loadApplicationFields below selects the stored layout again.
    m_layoutCombo->clear();
    for (const char *item : kLayoutItems) {
        m_layoutCombo->addItem(QLatin1String(item));
    }
    // Shown whenever no item is current, as when the stored layout is not in the list.
    m_layoutCombo->setPlaceholderText(LangStrNS::getString(kSelectText));
    // The texts and fields are set before growToText, so the window is sized to the new captions.
    refreshCamList();
    loadApplicationFields();
    TextFit::growToText(this);
    // Placed now, and again by its frame once the window manager has given it one.
    (new ViewerAreaPlacement(this))->place();
}

void AppCfgForm::loadApplicationFields()
{
    const AppConfig &config = AppConfigNS::appConfig();
    // findText gives -1 for a value not in the list, which clears the selection.
    m_layoutCombo->setCurrentIndex(
        m_layoutCombo->findText(QString::number(config.InitViewerLayoutType)));
    for (const NumberRow &number : kNumberRows) {
        // The fields show the stored values, so any edits not yet stored are discarded.
        m_numberFields[number.id]->setText(QString::number(number.read(config)));
    }
    m_contRec->setChecked(config.ContRec);
    m_driveForecast->setText(DriveForecastSource::currentText());
}

void AppCfgForm::refreshCamList()
{
    // Signals are blocked, so clearing and refilling does not call onCameraChosen. The previous
    // row is chosen again if it still exists, and m_selectedCamera stays as it was.
    const int keep = m_camList->currentRow();
    const QSignalBlocker blocker(m_camList);
    m_camList->clear();
    // The list counts from 1 for the operator, while row n - 1 is what onCameraChosen passes to
    // CameraNS::getCamera.
    for (int n = 1; n <= CameraNS::count(); ++n) {
        m_camList->addItem(LangStrNS::getString(kCameraText) + QLatin1Char(' ') +
                           QString::number(n));
    }
    if (keep >= 0 && keep < m_camList->count()) {
        m_camList->setCurrentRow(keep);
    }
}

void AppCfgForm::updateUserList()
{
    // Rebuilt on every activation of the window; the previous choice is not kept, and the first
    // user is selected.
    m_userList->clear();
    // Every account of the configuration, not only those looked up since the start (the
    // logged-in one): an administrator must be able to choose guest before any full save.
    for (const UserNS::UserPtr &user : UserNS::loadAll()) {
        m_userList->addItem(user->LoginID());
    }
    if (m_userList->count() > 0) {
        m_userList->setCurrentIndex(0);
    }
}

QLineEdit *AppCfgForm::appField(int field) const
{
    // A field number outside [0, AppFieldCount) gives nullptr.
    return field >= 0 && field < AppFieldCount ? m_numberFields[std::size_t(field)] : nullptr;
}

QLabel *AppCfgForm::lostLabel() const
{
    // The label is found among the children by the row's design name.
    for (const NumberRow &number : kNumberRows) {
        if (number.id == CameraLostField)
            return findChild<QLabel *>(QLatin1String(number.row.label));
    }
    return nullptr;
}

QPushButton *AppCfgForm::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

bool AppCfgForm::event(QEvent *event)
{
    // The user list is refreshed each time the window becomes active.
    if (event->type() == QEvent::WindowActivate) {
        updateUserList();
    }
    return QWidget::event(event);
}

void AppCfgForm::onTabChanged(int index)
{
    // On the application tab the camera list is disabled, and the forecast and the layout choice
    // are refreshed. The number fields keep whatever the operator typed.
    if (index == ApplicationTab) {
        m_camList->setEnabled(false);
        m_driveForecast->setText(DriveForecastSource::currentText());
        m_layoutCombo->setCurrentIndex(m_layoutCombo->findText(
            QString::number(AppConfigNS::appConfig().InitViewerLayoutType)));
        return;
    }
    // Only the camera and scheduling tabs let a camera be chosen; the user tab disables the list.
    m_camList->setEnabled(index == CameraTab || index == SchedulingTab);
    // On the first such visit, selecting row 0 emits currentRowChanged, and onCameraChosen then
    // shows the camera. The return avoids showing it twice. An empty list shows nothing.
    if (m_selectedCamera == nullptr && m_camList->count() > 0) {
        m_camList->setCurrentRow(0); // chooses the camera, which shows it
        return;
    }
    // Each later switch away from the application tab rewrites the camera fields from the camera,
    // discarding edits not yet applied.
    if (m_selectedCamera != nullptr) {
        if (index == SchedulingTab) {
            m_scheduleTab->refreshScheduleList();
        }
        m_cameraTab->showCamera(*m_selectedCamera);
    }
}

void AppCfgForm::onCameraChosen(int row)
{
    // -1 (an emptied list) or a row past the cameras is ignored, and the previous camera stays
    // selected.
    if (row < 0 || row >= CameraNS::count()) {
        return;
    }
    m_selectedCamera = CameraNS::getCamera(row);
    if (m_selectedCamera == nullptr) {
        return;
    }
    m_cameraTab->showCamera(*m_selectedCamera);
    m_scheduleTab->setCamera(m_selectedCamera);
    m_scheduleTab->refreshScheduleList();
}

bool AppCfgForm::applySelectedCamera()
{
    if (m_selectedCamera == nullptr) {
        // With no camera selected there is nothing to refuse, so OK goes on to the application
        // fields.
        return true;
    }
    return m_cameraTab->applyCamera(*m_selectedCamera);
}

void AppCfgForm::showRefusedField(QLineEdit *field)
{
    if (m_tabs->currentIndex() != CameraTab) {
        // Shown as it is: the usual tab change would write the camera into every field and so
        // drop the operator's other edits, which are still to be applied.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(CameraTab);
        m_camList->setEnabled(true);
    }
    // The refused field gets the focus, so the operator lands on the value that was turned down.
    field->setFocus();
}

void AppCfgForm::showSelectedCamera()
{
    if (m_selectedCamera == nullptr) {
        return;
    }
    m_cameraTab->showCamera(*m_selectedCamera);
    m_scheduleTab->refreshScheduleList();
}

bool AppCfgForm::storeApplicationFields()
{
    AppConfig &config = AppConfigNS::appConfig();
    // A check box is never refused: stored first, it does not wait for the numbers.
    config.ContRec = m_contRec->isChecked();
    for (const NumberRow &number : kNumberRows) {
        QLineEdit *field = m_numberFields[number.id];
        qint64 value = 0;
        if (!numberIn(field->text(), number.low, number.high, &value)) {
            field->setText(QString::number(number.read(config)));
            StationDialogs::instance().showInfo(this, number.message);
            return false;
        }
        number.write(config, value);
    }
    return true;
}

void AppCfgForm::ok()
{
    // The steps run in order: the camera fields, then the application fields, then the write of
    // the configuration file. A refusal keeps the window open; a failed write is reported, but the
    // window still hides.
    StationDialogs &dialogs = StationDialogs::instance();
    dialogs.showWaiting(this, kApplying);
    if (!applySelectedCamera()) {
        // A refused camera field keeps the window shown for the operator to correct.
        show();
        dialogs.hideWaiting();
        return;
    }
    if (!storeApplicationFields()) {
        dialogs.hideWaiting();
        return;
    }
    if (!AppConfigNS::exportConfig(QString(), true)) {
        dialogs.showError(this, kSaveFailed);
    }
    hide();
    dialogs.hideWaiting();
    // Pending events, such as the repaint after hiding, run before the slot returns.
    QApplication::processEvents();
}

void AppCfgForm::apply()
{
    StationDialogs &dialogs = StationDialogs::instance();
    dialogs.showWaiting(this, kApplying);
    // The result is not checked here: a refused field is reported through fieldRefused. Apply
    // stores only the selected camera, not the application fields, which only OK stores.
    applySelectedCamera();
    dialogs.hideWaiting();
    QApplication::processEvents();
}

void AppCfgForm::importConfig()
{
    StationDialogs &dialogs = StationDialogs::instance();
    const QString file = dialogs.openFileName(this, AppPaths::desktopFolder(), kConfigFilter);
    // An empty name means the dialog was cancelled; nothing is disconnected then.
    if (file.isEmpty()) {
        return;
    }
    // The cameras are disconnected before the import changes their settings, and connected again
    // afterwards even when the import fails.
    CameraNS::disconnectAll();
    if (!AppConfigNS::importConfig(file)) {
        dialogs.showError(this, kImportFailed);
    }
    // Captions, the camera list and the application fields are reloaded from what the import left
    // in the configuration.
    applyLayout();
    // The camera and scheduling tabs show what the import made of the selected camera: fields
    // left as they were would go back into the camera at the next OK or Apply.
    showSelectedCamera();
    // The cameras come back whatever the import made of them.
    CameraNS::connectAll();
}

void AppCfgForm::exportConfig()
{
    StationDialogs &dialogs = StationDialogs::instance();
    // The dialog proposes config.ini on the desktop.
    const QString file = dialogs.saveFileName(
        this, AppPaths::desktopFolder() + QStringLiteral("/config.ini"), kConfigFilter);
    if (file.isEmpty()) {
        return;
    }
    if (!AppConfigNS::exportConfig(file, false)) {
        dialogs.showError(this, kSaveFailed);
    }
}

void AppCfgForm::reconnect()
{
    if (m_selectedCamera == nullptr) {
        return;
    }
    // The camera reconnects with the settings it holds; camera-tab edits not yet applied are not
    // stored first.
    m_selectedCamera->disconnect();
    m_selectedCamera->connect();
}

void AppCfgForm::restore()
{
    if (m_selectedCamera == nullptr) {
        StationDialogs::instance().showInfo(this, kSelectCameraMessage);
        return;
    }
    // The fields are rewritten from the camera, discarding the operator's edits not yet applied.
    m_cameraTab->showCamera(*m_selectedCamera);
}

void AppCfgForm::changePassword()
{
    const QString target = m_userList->currentText();
    // Nothing happens with an empty list, no current entry or an empty name.
    if (m_userList->count() == 0 || m_userList->currentIndex() < 0 || target.isEmpty()) {
        return;
    }
    StationDialogs &dialogs = StationDialogs::instance();
    // Checked before any prompt, so an operator who may not change passwords is not asked for
    // anything.
    if (Authority::checkMayChangePasswords() != Authority::PasswordChange::Allowed) {
        dialogs.showError(this, kNotAdministrator);
        return;
    }
    const QString title = LangStrNS::getString(kChangePwdText);
    bool canceled = false;
    const QString own =
        dialogs.askText(this, LangStrNS::getMessage(kOwnPasswordPrompt), title, true, &canceled);
    if (canceled) {
        return;
    }
    // The operator's own password is checked before the new one is asked for, so a wrong one ends
    // the change at once.
    if (Authority::checkOwnPassword(own) != Authority::PasswordChange::Allowed) {
        dialogs.showError(this, kWrongPassword);
        return;
    }
    // The new password is typed hidden as well: no password is shown on screen.
    const QString first =
        dialogs.askText(this, LangStrNS::getMessage(kNewPasswordPrompt), title, true, &canceled);
    if (canceled) {
        return;
    }
    const QString second = dialogs.askText(this, LangStrNS::getMessage(kNewPasswordAgainPrompt),
                                           title, true, &canceled);
    if (canceled) {
        return;
    }
    // The two new entries are passed as typed; the result chooses the message. Any result not
    // listed shows nothing.
    switch (Authority::changePassword(target, first, second)) {
    case Authority::PasswordChange::Mismatch:
        dialogs.showError(this, kPasswordsDiffer);
        break;
    case Authority::PasswordChange::Changed:
        dialogs.showText(this, LangStrNS::getMessage(kPasswordChanged) + QStringLiteral("\r\n") +
                                   LangStrNS::getMessage(kStoredOnOk) + QStringLiteral("\r\n"));
        break;
    case Authority::PasswordChange::NotAdministrator:
        dialogs.showError(this, kNotAdministrator);
        break;
    case Authority::PasswordChange::NotStored:
        dialogs.showText(this, Authority::notStoredText());
        break;
    default:
        break;
    }
}
