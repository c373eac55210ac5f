// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The window that asks the operator for one line of text (passwords, for the password change).
// Created on first use and hidden between uses; its close box destroys it. Once a prompt has
// asked for hidden input the field stays masked while the window exists, so a later prompt
// cannot show a password typed into it.
class InputForm : public QDialog
{
    Q_OBJECT
public:
    struct Answer {
        QString text;  // empty when cancelled
        bool Canceled; // the window was closed with its close box (or Escape)
    };

    // Centres the window, shows it modally with the given caption, prompt and default text, and
    // returns what was typed once OK (or Enter) hides it.
    static Answer showForm(const QString &prompt, const QString &title, const QString &defaultText,
                           bool hidden);
    static InputForm *instance(); // nullptr when no window exists
    static void closeWindow();

    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *inputField() const { return m_input; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    InputForm();

    QLabel *m_prompt;
    QLineEdit *m_input;
    QPushButton *m_ok;
    bool m_canceled = false;
};
