// SPDX-License-Identifier: MIT
#pragma once

#include "Authority.h"

#include <QDialog>

class PasswordTryGate;
class QLabel;
class QLineEdit;
class QPushButton;

// The lock window: no title bar and no close button; only the current user's password opens
// it. A right password closes the window and emits unlocked (the main window enables its panel
// again); a wrong one says so, goes to the access log and keeps the station locked.
// The password is checked on a worker while the window stays responsive, and after too many
// wrong passwords the window says how long the next try must wait (PasswordTryGate).
class LockForm : public QDialog
{
    Q_OBJECT
public:
    explicit LockForm(QWidget *parent = nullptr);

    // Shows the window modally and returns once it has been unlocked.
    void lock();
    // Closes the window as unlocked; a right password does, and once closed it does nothing.
    void closeUnlocked();

    QLineEdit *passwordField() const { return m_password; }
    QPushButton *unlockButton() const { return m_unlockButton; }
    QLabel *waitLabel() const { return m_waitLabel; }
    PasswordTryGate &tryGate() const { return *m_gate; }

signals:
    // The current user's password was typed; the window has closed.
    void unlocked();
    // A try has been answered (after its message box, if it failed).
    void tryFinished(bool unlocked);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void onUnlock();
    void onChecked(const Authority::Attempt &attempt, bool passwordMatches);

    QLineEdit *m_password;
    QPushButton *m_unlockButton;
    QLabel *m_waitLabel;
    PasswordTryGate *m_gate;
    Authority::Attempt m_attempt; // the try being checked
    bool m_unlocked = false;
};
