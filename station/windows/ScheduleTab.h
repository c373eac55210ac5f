// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Camera;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ScheduleItem;
struct ScheduleFields;

// The scheduling tab of the configuration window: the selected camera's schedule items, one
// line each, and the fields that add, modify and remove them.
class ScheduleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTab(QWidget *parent = nullptr);

    void applyCaptions();
    // The camera whose schedule is edited; null for none (the buttons then ask for one).
    void setCamera(Camera *camera);
    // Refills the list from the camera's schedule, keeping the selected line when it exists.
    void refreshScheduleList();
    // The fields written into the item; false (with the message shown) when they do not make
    // one.
    bool applyScheduleItem(ScheduleItem &item);

    QLineEdit *field(const QString &name) const;
    QComboBox *weekdays() const { return m_weekday; }
    QListWidget *itemList() const { return m_list; }
    QPushButton *button(const QString &name) const;

private:
    ScheduleFields fields() const;
    void showFields(const ScheduleFields &fields);
    bool needsCamera();
    void addItem();
    void modifyItem();
    void removeItem();
    void loadLine(int row);

    Camera *m_camera = nullptr;
    QLineEdit *m_hour = nullptr;
    QLineEdit *m_minute = nullptr;
    QLineEdit *m_month = nullptr;
    QLineEdit *m_day = nullptr;
    QLineEdit *m_duration = nullptr;
    QComboBox *m_weekday = nullptr;
    QListWidget *m_list = nullptr;
    std::vector<std::pair<QWidget *, qint16>> m_captions;
};
