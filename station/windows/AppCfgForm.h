// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class Camera;
class CameraSettingsTab;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class ScheduleTab;

// Where an administrator edits the station: the application settings, the sixteen cameras,
// each camera's schedule and the users' passwords. It edits the live configuration objects;
// only OK writes the configuration file. Import and export move the whole configuration
// through a plain INI file the operator picks.
class AppCfgForm : public QWidget
{
    Q_OBJECT
public:
    enum Tab { ApplicationTab = 0, CameraTab = 1, SchedulingTab = 2, UserTab = 3 };

    explicit AppCfgForm(QWidget *parent = nullptr);

    // Writes every caption and list, and loads the application fields from the settings.
    void applyLayout();
    void refreshCamList();
    void updateUserList();

    // The buttons' work, also reachable without a click.
    void ok();
    void apply();
    void importConfig();
    void exportConfig();
    void reconnect();
    void restore();
    void changePassword();

    Camera *selectedCamera() const { return m_selectedCamera; }
    QTabWidget *tabs() const { return m_tabs; }
    QListWidget *cameraList() const { return m_camList; }
    CameraSettingsTab *cameraTab() const { return m_cameraTab; }
    ScheduleTab *scheduleTab() const { return m_scheduleTab; }
    QComboBox *layoutCombo() const { return m_layoutCombo; }
    // The number fields of the application tab.
    enum AppField {
        FreeSpacePercentField,
        FreeSpaceSizeField,
        MaxEventsField,
        CameraLostField,
        ForecastDaysField,
        AppFieldCount
    };
    static constexpr int kLostFieldIndex = CameraLostField;
    QLineEdit *appField(int field) const;
    QCheckBox *contRecCheck() const { return m_contRec; }
    QLabel *lostLabel() const;
    QComboBox *userList() const { return m_userList; }
    QPushButton *button(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildApplicationTab();
    QWidget *buildUserTab();
    void loadApplicationFields();
    // The Configuration Files frame at the bottom of its tab, tall enough for its title and
    // buttons in our font: the tab's pages are shorter than the design's under a taller tab bar.
    void fitFilesFrame();
    void onTabChanged(int index);
    void onCameraChosen(int row);
    bool applySelectedCamera();
    // Brings up the camera tab with the field a message is about.
    void showRefusedField(QLineEdit *field);
    // The selected camera and its schedule written into their tabs again.
    void showSelectedCamera();
    bool storeApplicationFields();

    Camera *m_selectedCamera = nullptr;
    QTabWidget *m_tabs = nullptr;
    QGroupBox *m_camFrame = nullptr;
    QListWidget *m_camList = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_applyBtn = nullptr;
    CameraSettingsTab *m_cameraTab = nullptr;
    ScheduleTab *m_scheduleTab = nullptr;
    QComboBox *m_layoutCombo = nullptr;
    QLabel *m_layoutLabel = nullptr;
    // By AppField, each filled from the row of the setting it shows.
    std::array<QLineEdit *, AppFieldCount> m_numberFields = {};
    std::vector<std::pair<QWidget *, qint16>> m_numberLabels; // labels and their short texts
    QCheckBox *m_contRec = nullptr;
    QLabel *m_driveForecast = nullptr; // how long each recording drive lasts
    QGroupBox *m_filesFrame = nullptr;
    QPushButton *m_importBtn = nullptr;
    QPushButton *m_exportBtn = nullptr;
    QComboBox *m_userList = nullptr;
    QPushButton *m_changePwdBtn = nullptr;
};
