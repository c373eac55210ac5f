// SPDX-License-Identifier: MIT
#pragma once

#include "Authority.h"

#include <QDialog>

class PasswordTryGate;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window. Its button runs the login (Authority), whose success handler closes the
// window and goes on to the main window; a failed login empties the password field and says so
// in an error box. The password is checked on a worker while the window stays responsive, and
// after too many wrong passwords the window says how long the next try must wait
// (PasswordTryGate). Closing the window without a login (a check in progress is dropped) ends the
// station (the owner connects abandoned() to that); Escape only clears the fields.
class AuthForm : public QDialog
{
    Q_OBJECT
public:
    explicit AuthForm(QWidget *parent = nullptr);

    QLineEdit *loginIdField() const { return m_loginId; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_loginButton; }
    QLabel *waitLabel() const { return m_waitLabel; }
    PasswordTryGate &tryGate() const { return *m_gate; }

    // Called by the login's success handler: closes the window without ending the station.
    void closeAfterLogin();

signals:
    // The operator closed the window instead of logging in.
    void abandoned();
    // A try has been answered (after its error box, if it failed).
    void tryFinished(bool loggedIn);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void onLogin();
    void onChecked(const Authority::Attempt &attempt, bool passwordMatches);
    void showFailure();
    void centreOnScreen();

    QLineEdit *m_loginId;
    QLineEdit *m_password;
    QPushButton *m_loginButton;
    QLabel *m_waitLabel;
    PasswordTryGate *m_gate;
    Authority::Attempt m_attempt; // the try being checked
    bool m_loginInProgress = false;
    bool m_showingError = false;
};
