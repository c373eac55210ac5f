// SPDX-License-Identifier: MIT
#pragma once

#include "Authority.h"

#include <QDialog>

#include <functional>

class PasswordTryGate;
class QLabel;
class QLineEdit;
class QPushButton;

// The lock window: no title bar and no close button; only the current user's password opens
// it. A right password calls the unlock handler (the main window enables its panel again and
// closes this window); a wrong one says so, goes to the access log and keeps the station locked.
// The password is checked on a worker while the window stays responsive, and after too many
// wrong passwords the window says how long the next try must wait (PasswordTryGate).
class LockForm : public QDialog
{
    Q_OBJECT
public:
    explicit LockForm(QWidget *parent = nullptr);

    void setUnlockHandler(std::function<void()> handler) { m_onUnlock = std::move(handler); }
    // Shows the window modally and returns once it has been unlocked.
    void lock();
    // Closes the window; the unlock handler calls it after a right password.
    void closeUnlocked();

    QLineEdit *passwordField() const { return m_password; }
    QPushButton *unlockButton() const { return m_unlockButton; }
    QLabel *waitLabel() const { return m_waitLabel; }
    PasswordTryGate &tryGate() const { return *m_gate; }

signals:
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
    std::function<void()> m_onUnlock;
    bool m_unlocked = false;
};
