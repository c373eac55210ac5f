// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class DateTimeCtrl;
class QPushButton;

// The small window that holds one DateTimeCtrl. It remembers which control asked for it and,
// on OK, hands the picked value back together with that control, then hides. Hidden rather
// than closed, it keeps the last value picked for the next showing, whoever asks.
class CalendarForm : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarForm(QWidget *parent = nullptr);

    // Remembers the requesting control and shows the window, modeless.
    void showDefault(QObject *requester);

    DateTimeCtrl *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_okButton; }

signals:
    // OK was pressed; requester is the control that last opened the window (null once it is
    // gone).
    void picked(QObject *requester, const QDateTime &value);

private:
    void confirm();

    DateTimeCtrl *m_calendar = nullptr;
    QPushButton *m_okButton = nullptr;
    QPointer<QObject> m_requester;
};
