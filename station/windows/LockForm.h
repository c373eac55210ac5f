// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The lock window: no title bar and no close button; only the current user's password opens
// it. A right password calls the unlock handler (the main window enables its panel again and
// closes this window); a wrong one says so and keeps the station locked.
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

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void onUnlock();

    QLineEdit *m_password;
    QPushButton *m_unlockButton;
    std::function<void()> m_onUnlock;
    bool m_unlocked = false;
};
