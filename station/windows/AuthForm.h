// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login window. Its button runs the login (Authority::login), whose success handler closes
// the window and goes on to the main window; a failed login empties the password field and says
// so in an error box. Closing the window without a login in progress ends the station (the
// owner connects abandoned() to that); Escape only clears the fields.
class AuthForm : public QDialog
{
    Q_OBJECT
public:
    explicit AuthForm(QWidget *parent = nullptr);

    QLineEdit *loginIdField() const { return m_loginId; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_loginButton; }

    // Called by the login's success handler: closes the window without ending the station.
    void closeAfterLogin();

signals:
    // The operator closed the window instead of logging in.
    void abandoned();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void onLogin();
    void centreOnScreen();

    QLineEdit *m_loginId;
    QLineEdit *m_password;
    QPushButton *m_loginButton;
    bool m_loginInProgress = false;
    bool m_showingError = false;
};
