// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

class BackgroundJob;
class PasswordCheck;
class QLabel;
class QPushButton;

// How the login and lock windows try a password. The Argon2id check takes about half a second,
// so it runs on a worker while the window stays responsive, its OK button disabled. After too
// many wrong passwords in a row (Authority::throttle) the gate says how long the next try must
// wait, in the wait label, and keeps the button disabled until then. Destroying the gate (with
// its window) abandons a check in progress: its answer is dropped. GUI thread only.
class PasswordTryGate : public QObject
{
    Q_OBJECT
public:
    PasswordTryGate(QPushButton *okButton, QLabel *waitLabel, QObject *parent);

    // Checks typed against check on a worker; checked(matches) is emitted here afterwards, unless
    // the check is cancelled first.
    void check(const PasswordCheck &check, const QString &typed);
    bool isChecking() const { return m_checking; }
    void cancel();

    // Shows the throttle's wait, or takes it away when it is over; runs again by itself each
    // second while a wait lasts. Tests with a clock of their own call it after moving it.
    void refreshWait();
    bool isWaiting() const { return m_waiting; }

signals:
    // Emitted last: a receiver may close the window or open a message box.
    void checked(bool matches);

private:
    void onChecked(bool matches);
    void updateButton();

    QPushButton *m_okButton;
    QLabel *m_waitLabel;
    BackgroundJob *m_job;
    QTimer m_waitTimer;
    bool m_checking = false;
    bool m_waiting = false;
};
