// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// A self-drawn month calendar with year and month selectors and hour and minute sliders, editing
// one date-and-time value (seconds kept). Day buttons of the neighbouring months are shown but
// disabled. Captions come from the language file; a text the file lacks falls back to the
// system locale's name.
class DateTimeCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit DateTimeCtrl(QWidget *parent = nullptr);

    QDateTime DateValue() const { return m_value; }
    // Redraws the calendar.
    void setDateValue(const QDateTime &value);
    // The language file the captions are read from; empty means the station's own.
    void setLangStrFile(const QString &path);

    // Writes every caption, fills the month list and shows the value.
    void layout();
    // The calendar part: day buttons, year, month and the whole value as text.
    void showDate();
    // The time part: hour and minute fields and sliders.
    void showTime();

    // For the window that holds the control and for tests.
    QLineEdit *specDate() const { return m_specDate; }
    QLineEdit *hourField() const { return m_hourFld; }
    QLineEdit *minuteField() const { return m_minFld; }
    QScrollBar *hourBar() const { return m_hourBar; }
    QScrollBar *minuteBar() const { return m_minBar; }
    QComboBox *monthList() const { return m_monthList; }
    QPushButton *incYearButton() const { return m_incYearBtn; }
    QPushButton *decYearButton() const { return m_decYearBtn; }
    QPushButton *dayButton(int index) const;

private:
    QString shortText(qint16 number) const;
    void applyDateEdit(const QDateTime &value);
    void createDayButtons();

    QDateTime m_value;
    QString m_langStrFile;
    QLineEdit *m_specDate = nullptr;
    QLineEdit *m_yearFld = nullptr;
    QPushButton *m_incYearBtn = nullptr;
    QPushButton *m_decYearBtn = nullptr;
    QComboBox *m_monthList = nullptr;
    std::vector<QLabel *> m_weekdayHeads;
    std::vector<QPushButton *> m_dayButtons;
    QLabel *m_hourLbl = nullptr;
    QLabel *m_minLbl = nullptr;
    QLineEdit *m_hourFld = nullptr;
    QLineEdit *m_minFld = nullptr;
    QScrollBar *m_hourBar = nullptr;
    QScrollBar *m_minBar = nullptr;
};
